// One-based array views over host memory.
//
// Every array the host hands the library is 1-based: element k lives at the
// host's address plus k - 1.  OneBased<T> wraps such an address so that the
// code can index exactly like the host does (a[1] is the first element) and
// take the part of an item array that belongs to the rows (a.from(n) makes
// entry r of the view be entry n + r of the whole array).
#ifndef PRESOLVE_INTERFACE_ONE_BASED_H
#define PRESOLVE_INTERFACE_ONE_BASED_H

#include <cstddef>

namespace presolve {

template <class T>
class OneBased {
 public:
  OneBased() = default;
  // first: address of element 1 (may be null for an unused array).
  explicit OneBased(T* first) : first_(first) {}

  T& operator[](int k) const { return first_[static_cast<std::ptrdiff_t>(k) - 1]; }

  // The view whose element 1 is element offset + 1 of this one.
  OneBased from(int offset) const { return OneBased(first_ + offset); }

  // The same storage read as another element type (used where a double work
  // array holds 32-bit counts packed from its start).
  template <class U>
  OneBased<U> as() const {
    return OneBased<U>(reinterpret_cast<U*>(first_));
  }

  T* data() const { return first_; }
  explicit operator bool() const { return first_ != nullptr; }

 private:
  T* first_ = nullptr;
};

using IntArray = OneBased<int>;
using RealArray = OneBased<double>;

}  // namespace presolve

#endif
