#pragma once
// One RAII owner for every kind of Win32 handle: not copyable, movable, closed by its
// Traits. Traits give the empty value (NULL for most handles, INVALID_HANDLE_VALUE for
// files and find handles) and the close function.
#include <windows.h>

#include <utility>

namespace quillspan::win {

template <class Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type value) : value_(value) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  Type get() const { return value_; }
  explicit operator bool() const { return value_ != Traits::Empty(); }
  Type release() { return std::exchange(value_, Traits::Empty()); }
  void reset(Type value = Traits::Empty()) {
    if (value_ != Traits::Empty()) Traits::Close(value_);
    value_ = value;
  }

 private:
  Type value_ = Traits::Empty();
};

template <class T, auto CloseFunction, T EmptyValue = T{}>
struct HandleTraits {
  using Type = T;
  static Type Empty() { return EmptyValue; }
  static void Close(Type value) { CloseFunction(value); }
};

struct FileHandleTraits {
  using Type = HANDLE;
  static Type Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Type value) { ::CloseHandle(value); }
};

struct FindHandleTraits {
  using Type = HANDLE;
  static Type Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Type value) { ::FindClose(value); }
};

// Events, processes, threads: empty is NULL.
using UniqueKernelHandle = UniqueHandle<HandleTraits<HANDLE, ::CloseHandle>>;
// CreateFile and FindFirstFile: empty is INVALID_HANDLE_VALUE.
using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueFind = UniqueHandle<FindHandleTraits>;
using UniqueFont = UniqueHandle<HandleTraits<HFONT, ::DeleteObject>>;
using UniqueWindow = UniqueHandle<HandleTraits<HWND, ::DestroyWindow>>;
using UniqueIcon = UniqueHandle<HandleTraits<HICON, ::DestroyIcon>>;
using UniqueMemoryDC = UniqueHandle<HandleTraits<HDC, ::DeleteDC>>;

}  // namespace quillspan::win
