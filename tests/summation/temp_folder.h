#pragma once
// A fresh folder under the system's temporary folder for the files a test writes, removed with
// everything in it when the test ends. Paths go in and out as UTF-8, the file reader's encoding,
// so a temporary folder with non-ASCII characters in its name works on Windows too.

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace rodozez::testing_support {

// The path of UTF-8 text, and the UTF-8 text of a path. std::filesystem's narrow strings are in
// the ANSI code page on Windows, which cannot hold every name.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class TempFolder {
public:
    // A folder inside `base`, which must exist.
    explicit TempFolder(
        const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::filesystem::path candidate = base / ("rodozez-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                m_path = std::move(candidate);
                return;
            }
        }
        throw std::runtime_error("no temporary folder could be made");
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const noexcept { return m_path; }

    // The folder's own path, in UTF-8.
    std::string FolderPath() const { return Utf8Of(m_path); }

    // The path of `name` (UTF-8) inside the folder, in UTF-8; the file need not exist.
    std::string PathOf(std::string_view name) const { return Utf8Of(m_path / PathFromUtf8(name)); }

    // Writes `bytes` exactly as they are to `name` (UTF-8) and returns the file's path in UTF-8.
    std::string Write(std::string_view name, std::string_view bytes) const {
        const std::filesystem::path path = m_path / PathFromUtf8(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            throw std::runtime_error("could not write " + Utf8Of(path));
        return Utf8Of(path);
    }

private:
    std::filesystem::path m_path;
};

} // namespace rodozez::testing_support
