#pragma once

#include <memory>
#include <string>

namespace F2::html {

// One word of rich text. So far it only carries its text; measuring and selection come with
// the words engine.
class Word {
public:
    // Made with 0: the empty word.
    explicit Word(int) {}
    explicit Word(std::string text) : m_text(std::move(text)) {}

    const std::string& getString() const { return m_text; }

private:
    std::string m_text;
};

class WordsMaker {
public:
    static std::shared_ptr<Word> makeWord(const std::string& text) { return std::make_shared<Word>(text); }
};

} // namespace F2::html
