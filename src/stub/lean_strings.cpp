// A size trim for the stub, for libstdc++ 13 and later (GCC 14 on Debian 13).
//
// In C++20 code the string classes' members are instantiated where they are used, except
// _M_replace_cold, the slow path of replace() when source and target overlap, which these
// libraries declare an extern template. The reference pulled in string-inst.o and
// wstring-inst.o from libstdc++.a, every member of std::string and std::wstring compiled
// apart (34 KB in the x64 stub, 62 KB in the x86 one, read off the link map). Instantiating
// the one function here keeps both objects out, as with GCC 12, which does not have it.
#include <string>

#if defined(__GLIBCXX__) && _GLIBCXX_RELEASE >= 13
template void std::string::_M_replace_cold(char*, size_type, const char*, const size_type,
                                           const size_type);
template void std::wstring::_M_replace_cold(wchar_t*, size_type, const wchar_t*, const size_type,
                                            const size_type);
#endif
