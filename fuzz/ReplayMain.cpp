// The main of a fuzz harness built as an ordinary program: it feeds the harness each file named on
// the command line, and each file of a folder named there in the order of their names, so that a
// corpus is replayed the same way on every run. A broken check of the harness aborts the program.
// Fails when a path is missing, a folder holds no file or a file cannot be read: a corpus that
// silently replays nothing checks nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool feed(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    // A block of exactly the input's size, as the fuzzer hands over, so that the sanitizers see a
    // read past its end.
    const size_t size = bytes.size();
    const auto data = std::make_unique<uint8_t[]>(size);
    std::copy(bytes.begin(), bytes.end(), data.get());
    // Named before it is fed, so that a crash tells which input it was.
    std::printf("feeding %s (%zu bytes)\n", path.c_str(), size);
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(data.get(), size);
    return true;
}

bool replay(const fs::path& path) {
    std::error_code error;
    if (fs::is_regular_file(path, error))
        return feed(path);
    if (!fs::is_directory(path, error)) {
        std::fprintf(stderr, "no such file or folder: %s\n", path.c_str());
        return false;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
        if (entry.is_regular_file(error))
            files.push_back(entry.path());
    if (error || files.empty()) {
        std::fprintf(stderr, "no input in %s\n", path.c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        if (!feed(file))
            return false;
    std::printf("%zu inputs of %s fed\n", files.size(), path.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s file-or-folder...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        if (!replay(argv[i]))
            return 1;
    return 0;
}
