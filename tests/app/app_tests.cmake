# Tests of the application core (settings, single instance), included from tests/app.
add_executable(test_settings ${CMAKE_CURRENT_LIST_DIR}/test_settings.cpp)
target_link_libraries(test_settings PRIVATE app_core Qt6::Test)
add_test(NAME settings COMMAND test_settings)
