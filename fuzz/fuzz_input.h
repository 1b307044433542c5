// Reads typed values from a fuzzer's byte string; past the end every read
// gives zero, so any byte string decodes to something.
#ifndef PRESOLVE_FUZZ_FUZZ_INPUT_H
#define PRESOLVE_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int below(int limit) { return limit <= 0 ? 0 : byte() % limit; }
  bool empty() const { return at_ >= size_; }
  // Bytes read so far (at most the size).
  std::size_t position() const { return at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

#endif
