#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/NativePath.h"

namespace fs = std::filesystem;

namespace {

// Fixture names are UTF-8, the file names PosixEnv gives the suite's texts
// on Linux; on Windows they become the UTF-16 names WindowsEnv uses.
fs::path diskPath(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

// A random name made afresh until one is free: create_directory is false
// for a name that exists, so two tests never share a folder (mkdtemp's
// rule, which Windows lacks).
TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& base) {
    static thread_local std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            base + NativePath::kSeparator + "orvax-tmp-" + std::to_string(random() % 1000000000);
        std::error_code error;
        if (fs::create_directory(diskPath(candidate), error)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory in " + base);
}

TempDir::~TempDir() {
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

std::string TempDir::file(const std::string& name) const {
    return path_ + NativePath::kSeparator + name;
}

std::string nativePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', NativePath::kSeparator);
    return path;
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string target = file(name);
    std::ofstream out(diskPath(target), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return target;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(diskPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
    return fs::exists(diskPath(path));
}
