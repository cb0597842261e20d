// Damage to an SQLite file's page, as a failing disk does it under a running game.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace sinkhole::test {

// Overwrites page `page` (1-based, pages of 4096 bytes) of the SQLite file at `path` with
// garbage and bumps the file's change counter, so that a connection already open drops its cache
// and reads the damaged page; Restore() puts the page back (bumping the counter again). Pages 2
// and 3 of a new store are its kv table and the index of its keys.
class PageDamage {
 public:
  static constexpr std::size_t kPageSize = 4096;
  PageDamage(std::filesystem::path path, std::size_t page) : path_(std::move(path)), offset_((page - 1) * kPageSize) {
    original_ = Bytes(offset_, kPageSize);
    Write(offset_, std::string(kPageSize, '\x5a'));
    BumpChangeCounter();
  }
  void Restore() {
    Write(offset_, original_);
    BumpChangeCounter();
  }

 private:
  std::string Bytes(std::size_t at, std::size_t n) const {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(at));
    std::string b(n, '\0');
    in.read(b.data(), static_cast<std::streamsize>(n));
    return b;
  }
  void Write(std::size_t at, const std::string& bytes) const {
    std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The 4-byte big-endian counter at offset 24 of the header.
  void BumpChangeCounter() const {
    std::string c = Bytes(24, 4);
    for (int i = 3; i >= 0 && ++c[static_cast<std::size_t>(i)] == '\0'; --i) {
    }
    Write(24, c);
  }

  std::filesystem::path path_;
  std::size_t offset_;
  std::string original_;
};

}  // namespace sinkhole::test
