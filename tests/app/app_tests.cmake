# Tests of the application core (settings, single instance), included from tests/app.
add_executable(test_settings ${CMAKE_CURRENT_LIST_DIR}/test_settings.cpp)
target_link_libraries(test_settings PRIVATE app_core Qt6::Test)
add_test(NAME settings COMMAND test_settings)

if(TARGET app_ui)
  add_executable(test_main_window ${CMAKE_CURRENT_LIST_DIR}/test_main_window.cpp)
  target_link_libraries(test_main_window PRIVATE app_ui Qt6::Test)
  add_test(NAME main_window COMMAND test_main_window)
  set_tests_properties(main_window PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

  add_executable(test_trading_window ${CMAKE_CURRENT_LIST_DIR}/test_trading_window.cpp)
  target_link_libraries(test_trading_window PRIVATE app_ui Qt6::Test)
  add_test(NAME trading_window COMMAND test_trading_window)
  set_tests_properties(trading_window PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

if(TARGET trainer)
  add_executable(test_handover ${CMAKE_CURRENT_LIST_DIR}/test_handover.cpp)
  target_link_libraries(test_handover PRIVATE Qt6::Network Qt6::Test)
  target_compile_definitions(test_handover PRIVATE TRAINER_BINARY="$<TARGET_FILE:trainer>")
  add_dependencies(test_handover trainer)
  add_test(NAME handover COMMAND test_handover)
endif()

# Orders and resets killed at any moment (no widgets).
add_executable(test_killed_order ${CMAKE_CURRENT_LIST_DIR}/test_killed_order.cpp)
target_link_libraries(test_killed_order PRIVATE settings trading_core db_testing Qt6::Test)
add_test(NAME killed_order COMMAND test_killed_order)
