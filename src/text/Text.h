// 8-bit text helpers shared by every part of the program. Paths and file contents are
// byte strings in the system code page; letters are compared as ASCII without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf::text {

// Removes leading and trailing blanks (spaces).
std::string_view TrimBlanks(std::string_view s);

// The last part of a stored name or path, after its last slash or backslash (the whole name
// when it has none).
std::string_view LastNamePart(std::string_view name);

char UpperAscii(char c);
std::string UpperAscii(std::string_view s);

bool IEquals(std::string_view a, std::string_view b);
bool IStartsWith(std::string_view s, std::string_view prefix);
// Position of the first case-insensitive occurrence of needle, or npos.
std::size_t IFind(std::string_view haystack, std::string_view needle);
// Three-way case-insensitive comparison: <0, 0, >0.
int ICompare(std::string_view a, std::string_view b);

// Positions of names in ascending order without regard to case. Names equal in that order keep
// their input order, or, with tieByBytes, are ordered by their exact bytes.
std::vector<std::size_t> CaseBlindOrder(const std::vector<std::string_view>& names,
                                        bool tieByBytes = false);

// Value of the decimal digits in s, read left to right, ignoring every other character.
// Saturates at INT32_MAX instead of overflowing. Empty or digit-free text gives 0.
std::int32_t DigitsValue(std::string_view s);

// The integer a text begins with: leading blanks skipped, then an optional sign and the decimal
// digits up to the first other character. No digits give 0; values beyond the 32-bit range
// are held at its ends.
std::int32_t IntegerValue(std::string_view s);

// A fraction as the picture "###%" shows it: the whole percentage, rounded to the nearest,
// followed by a percent sign ("25%"); 0 shows as "0%". Not-a-number shows as "0%".
std::string PercentPicture(double fraction);

// Case-insensitive wildcard match of a file name against a pattern with '*' and '?'.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Text from packages shown to the player: valid UTF-8 passes unchanged, anything else is
// read as Windows-1252.
std::string ToDisplayUtf8(std::string_view s);

// Whether s is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// Every byte of s read as code page 437 (DOS), in UTF-8.
std::string Cp437ToUtf8(std::string_view s);

// Appends the UTF-8 form of code point cp (at most U+10FFFF) to out.
void AppendUtf8(std::string& out, std::uint32_t cp);

} // namespace gobshelf::text
