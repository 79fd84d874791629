#pragma once
// The one error type that the classes raise: number, source, description.
#include <cstdint>
#include <stdexcept>
#include <string>

constexpr uint32_t kObjectErrorBase = 0x80040000u;

// Raised where a value does not convert to the type asked for (an option such
// as /baud=fast, or a stored Color that is not a number).
constexpr uint32_t kTypeMismatch = 13;

class ObjectError : public std::runtime_error {
 public:
  ObjectError(uint32_t number, std::string source, std::string description)
      : std::runtime_error(description),
        number_(number),
        source_(std::move(source)),
        description_(std::move(description)) {}

  uint32_t Number() const { return number_; }
  const std::string& Source() const { return source_; }
  const std::string& Description() const { return description_; }

 private:
  uint32_t number_;
  std::string source_;
  std::string description_;
};
