// The fuzz targets' main outside the fuzz build: replays the inputs named on the command line, each
// file given and every file of each folder given, through LLVMFuzzerTestOneInput, so that the
// seed corpora and the cases found run as tests with any compiler. A broken invariant ends the
// program as it would end the fuzzer; the input's name is on standard error before it runs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files to replay, each folder's in name order so that a run is the same every time.
bool CollectInputs(const fs::path& given, std::vector<fs::path>& inputs) {
    std::error_code error;
    if (fs::is_directory(given, error)) {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(given, error))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (fs::is_regular_file(given, error)) {
        inputs.push_back(given);
    } else {
        std::fprintf(stderr, "no such file or folder: %s\n", given.string().c_str());
        return false;
    }
    return !error;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!CollectInputs(argv[i], inputs))
            return 2;
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...: nothing to replay\n", argv[0]);
        return 2;
    }
    for (const fs::path& input : inputs) {
        std::fprintf(stderr, "Running: %s\n", input.string().c_str());
        std::ifstream file(input, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", input.string().c_str());
            return 2;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>()};
        // A copy of exactly the input's size, never a null pointer, so that a read past its end
        // is caught under the sanitizers as the fuzzer would catch it.
        const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), data.get());
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
    }
    std::printf("replayed %s inputs\n", std::to_string(inputs.size()).c_str());
    return 0;
}
