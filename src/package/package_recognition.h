#pragma once
// Telling a damaged package from a file that is no package at all (a text, an ordinary
// program, an empty file), for a reader that was handed any file.
//
// The rule is conservative: a file counts as a package when anything of ours can be found
// in it, so a damaged package keeps the precise report of what is wrong. The only mark the
// format offers is the header's version tag (byte 7 and "version", right after DataStart;
// the packer always writes it). It is looked for where a header may begin: where the
// trailer points (the trailer before a signature's certificate table too), and where the
// program image's sections end, since the packer puts the header right behind the stub: a
// package cut short, or whose trailer was overwritten, is still known by it. A header
// without the tag (an older package) that reads whole is a package; one that does not read,
// with no tag anywhere, is taken for some other file.
#include "byte_source.h"

namespace quillspan {

// Asked after the header could not be read: true when a tagged header lies where the
// trailer or the program image puts one. Throws only ReadError.
bool CarriesPackageHeader(ByteSource& source);

}  // namespace quillspan
