/*
 * Turns key-value text into a tree of KeyValueNode in one forward pass. Tokens walks the text and
 * hands out words, braces and bracketed conditions, and NextPastConditions drops the conditions so
 * the parser sees only words and braces. ParseKeyValues reads tokens as a key and then a value,
 * keeps a stack of blocks not yet closed, and moves each block into its parent when its closing
 * brace comes. The first error goes into Problem with its line and ends the loop, and the blocks
 * still open are then folded into Root.
 */
#include "installs/KeyValues.h"

#include "text/Text.h"

#include <cstddef>
#include <utility>

namespace gobshelf {

// Children are scanned in file order and the scan stops at the first match, so a repeated key
// yields its earliest pair; a leaf has no children and always gives null.
const KeyValueNode* KeyValueNode::Find(std::string_view name) const {
    for (const KeyValueNode& child : Children)
        if (text::IEquals(child.Key, name)) return &child;
    return nullptr;
}

namespace {

// End is the default kind and is what Next returns once the text is used up.
enum class TokenKind { End, Word, Open, Close, Condition, Broken };

struct Token {
    TokenKind Kind = TokenKind::End;
    std::string Text; // a word's text, or why the text could not be read on
    // Set before the token is read, so a quoted text running over several lines reports the line
    // its quote opened on.
    std::size_t Line = 1;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Cuts the text into words, braces and conditions, one pass from the start.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {
        // When the text opens with these three bytes they are stepped over before the first token.
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    }

    // The next token that is not a condition: conditions choose a platform, and every pair is
    // kept whatever it was meant for.
    Token NextPastConditions() {
        Token token = Next();
        while (token.Kind == TokenKind::Condition)
            token = Next();
        return token;
    }

private:
    Token Next() {
        SkipBlanksAndComments();
        Token token;
        token.Line = line_;
        if (pos_ >= text_.size()) return token;
        const char c = text_[pos_];
        if (c == '{' || c == '}') {
            ++pos_;
            token.Kind = c == '{' ? TokenKind::Open : TokenKind::Close;
        } else if (c == '"') {
            ReadQuoted(token);
        } else if (c == '[') {
            // A condition must close on its own line: if a newline comes before any ']', or
            // neither is found, the token is broken.
            const std::size_t end = text_.find_first_of("]\n", pos_);
            if (end == std::string_view::npos || text_[end] != ']') {
                Broken(token, "a condition in brackets is not closed");
            } else {
                token.Kind = TokenKind::Condition;
                pos_ = end + 1;
            }
        } else {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '"' &&
                   text_[pos_] != '{' && text_[pos_] != '}')
                ++pos_;
            token.Kind = TokenKind::Word;
            token.Text = text_.substr(start, pos_ - start);
        }
        return token;
    }

    void SkipBlanksAndComments() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (IsBlank(c)) {
                ++pos_;
            } else if (text_.substr(pos_).starts_with("//")) {
                const std::size_t end = text_.find('\n', pos_);
                // The newline itself is left in place so that the next turn of the loop counts the
                // line.
                pos_ = end == std::string_view::npos ? text_.size() : end;
            } else {
                return;
            }
        }
    }

    void ReadQuoted(Token& token) {
        ++pos_; // the opening quote
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') {
                token.Kind = TokenKind::Word;
                return;
            }
            if (c == '\n') ++line_;
            // A backslash that is the last byte of the text is kept as written, and the loop then
            // ends with the quote unclosed.
            if (c == '\\' && pos_ < text_.size()) {
                const char next = text_[pos_];
                const char meant = next == 'n' ? '\n' : next == 't' ? '\t' : next;
                if (next == '\\' || next == '"' || next == 'n' || next == 't') {
                    token.Text += meant;
                    ++pos_;
                    continue;
                }
            }
            token.Text += c;
        }
        token.Text.clear();
        Broken(token, "a quoted text is not closed");
    }

    static void Broken(Token& token, std::string_view why) {
        token.Kind = TokenKind::Broken;
        token.Text = why;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

std::string OnLine(std::size_t line, std::string_view what) {
    return "line " + std::to_string(line) + ": " + std::string(what);
}

} // namespace

KeyValueDocument ParseKeyValues(std::string_view text) {
    KeyValueDocument doc;
    doc.Root.IsBlock = true;
    struct OpenBlock {
        KeyValueNode Node;
        std::size_t Line = 1;
    };
    std::vector<OpenBlock> open; // the blocks inside Root not yet closed, innermost last
    const auto current = [&]() -> KeyValueNode& {
        return open.empty() ? doc.Root : open.back().Node;
    };
    const auto close = [&] {
        KeyValueNode node = std::move(open.back().Node);
        open.pop_back();
        current().Children.push_back(std::move(node));
    };

    Tokens tokens(text);
    // Every branch that records a problem just continues, and this test then ends the loop.
    while (doc.Problem.empty()) {
        Token key = tokens.NextPastConditions();
        if (key.Kind == TokenKind::End) {
            if (!open.empty()) doc.Problem = OnLine(open.back().Line, "a block is not closed");
            break;
        }
        if (key.Kind == TokenKind::Close) {
            if (open.empty())
                doc.Problem = OnLine(key.Line, "a closing brace has no block to close");
            else
                close();
            continue;
        }
        if (key.Kind == TokenKind::Open) {
            doc.Problem = OnLine(key.Line, "a block has no key");
            continue;
        }
        if (key.Kind == TokenKind::Broken) {
            doc.Problem = OnLine(key.Line, key.Text);
            continue;
        }

        // A key followed by a closing brace or the end of the text has no value, and the problem
        // names the key's line, not the brace's.
        Token value = tokens.NextPastConditions();
        if (value.Kind == TokenKind::Word) {
            KeyValueNode leaf;
            leaf.Key = std::move(key.Text);
            leaf.Value = std::move(value.Text);
            current().Children.push_back(std::move(leaf));
        } else if (value.Kind == TokenKind::Open) {
            // open does not count Root, so with 64 blocks already open a 65th opening brace stops
            // the reading.
            if (open.size() >= static_cast<std::size_t>(kKeyValueDepthLimit)) {
                doc.Problem = OnLine(value.Line, "blocks are nested more than " +
                                                     std::to_string(kKeyValueDepthLimit) + " deep");
                continue;
            }
            OpenBlock block;
            block.Node.Key = std::move(key.Text);
            block.Node.IsBlock = true;
            // This is the line reported when the text ends with the block still open.
            block.Line = value.Line;
            open.push_back(std::move(block));
        } else if (value.Kind == TokenKind::Broken) {
            doc.Problem = OnLine(value.Line, value.Text);
        } else {
            doc.Problem = OnLine(key.Line, "a key has no value");
        }
    }
    // What was read of blocks left open stays in the tree.
    while (!open.empty())
        close();
    return doc;
}

} // namespace gobshelf
