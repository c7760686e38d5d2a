// The archiver the catalogue tests run. TEMPORARY: a tar-based stand-in that takes the same
// command lines, until the program's own archiver can be linked in.
#pragma once

#include <span>
#include <string_view>

namespace gobshelf::testing {

inline std::span<const unsigned char> ArchiverForTests() {
    static constexpr std::string_view script = R"(#!/bin/sh
while [ $# -gt 0 ]; do case "$1" in -*) shift;; *) break;; esac; done
cmd=$1; archive=$2
case "$cmd" in
a) name=$(basename "$3"); dir=$(dirname "$3")
   if [ -f "$archive" ]; then tar --delete -f "$archive" "$name" 2>/dev/null; tar -rf "$archive" -C "$dir" "$name"
   else tar -cf "$archive" -C "$dir" "$name"; fi ;;
e) tar -xf "$archive" ;;
l) out=$(tar -tvf "$archive") || exit 1; printf '%s\n' "$out" | awk '{ printf "%s\t%s\n", $3, $6 }' ;;
*) exit 2 ;;
esac
)";
    return {reinterpret_cast<const unsigned char*>(script.data()), script.size()};
}

} // namespace gobshelf::testing
