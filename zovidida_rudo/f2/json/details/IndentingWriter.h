#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include <rapidjson/writer.h>

namespace F2::json::details {

// Pretty JSON text: every member and element on a line of its own, indented by a fixed
// count of spaces a level, a space after each colon, empty containers as {} and [].
// It reuses the compact writer's escaping and number forms; the library's own pretty
// writer can't be instantiated with write flags in the packaged version.
template <typename OutputStream, unsigned WriteFlags>
class IndentingWriter : public rapidjson::Writer<OutputStream, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator, WriteFlags> {
    using Base = rapidjson::Writer<OutputStream, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator, WriteFlags>;
    using Level = typename Base::Level;

public:
    IndentingWriter(OutputStream& output, unsigned indentWidth) : Base(output), m_indentWidth(indentWidth) {}

    bool Null() { prefix(); return Base::EndValue(Base::WriteNull()); }
    bool Bool(bool b) { prefix(); return Base::EndValue(Base::WriteBool(b)); }
    bool Int64(std::int64_t i) { prefix(); return Base::EndValue(Base::WriteInt64(i)); }
    bool Uint64(std::uint64_t u) { prefix(); return Base::EndValue(Base::WriteUint64(u)); }
    bool Double(double d) { prefix(); return Base::EndValue(Base::WriteDouble(d)); }
    bool String(const char* text, rapidjson::SizeType length) { prefix(); return Base::EndValue(Base::WriteString(text, length)); }
    bool Key(const char* text, rapidjson::SizeType length) { return String(text, length); }

    bool StartObject()
    {
        prefix();
        new (Base::level_stack_.template Push<Level>()) Level(false);
        return Base::WriteStartObject();
    }

    bool EndObject(rapidjson::SizeType = 0)
    {
        closeLevel();
        return Base::EndValue(Base::WriteEndObject());
    }

    bool StartArray()
    {
        prefix();
        new (Base::level_stack_.template Push<Level>()) Level(true);
        return Base::WriteStartArray();
    }

    bool EndArray(rapidjson::SizeType = 0)
    {
        closeLevel();
        return Base::EndValue(Base::WriteEndArray());
    }

private:
    std::size_t depth() const { return Base::level_stack_.GetSize() / sizeof(Level); }

    void newLine()
    {
        Base::os_->Put('\n');
        for (std::size_t i = 0, n = depth() * m_indentWidth; i < n; ++i)
            Base::os_->Put(' ');
    }

    void prefix()
    {
        if (Base::level_stack_.Empty()) {
            Base::hasRoot_ = true;
            return;
        }
        Level* level = Base::level_stack_.template Top<Level>();
        if (level->inArray) {
            if (level->valueCount > 0)
                Base::os_->Put(',');
            newLine();
        } else if (level->valueCount % 2 == 0) {
            // A key: on its own line, after a comma unless it is the first.
            if (level->valueCount > 0)
                Base::os_->Put(',');
            newLine();
        } else {
            Base::os_->Put(':');
            Base::os_->Put(' ');
        }
        ++level->valueCount;
    }

    void closeLevel()
    {
        const bool empty = Base::level_stack_.template Pop<Level>(1)->valueCount == 0;
        if (!empty)
            newLine();
    }

    unsigned m_indentWidth;
};

} // namespace F2::json::details
