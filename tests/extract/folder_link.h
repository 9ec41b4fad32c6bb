#pragma once
// A folder link for tests that need one in the way of the engine: a junction where the
// system makes one. Wine 8 makes neither junctions nor symbolic links through Win32 (the
// reparse point request is refused, CreateSymbolicLinkW does nothing), but it reports a
// Unix symbolic link to a folder as a reparse point; there the link is one of those, made
// with ln. Either way, the object removes the link itself, never what it points to, and
// must go before the folder that holds it is cleaned up.
#include <string>

namespace quillspan::test {

class FolderLink {
 public:
  FolderLink(const std::wstring& link, const std::wstring& target);
  ~FolderLink();
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;

  // The link is there, and the system reports it as a reparse point.
  bool Made() const;

 private:
  std::wstring link_;
  bool unix_ = false;
};

}  // namespace quillspan::test
