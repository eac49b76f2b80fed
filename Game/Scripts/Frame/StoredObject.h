#pragma once
// Object keys: a value kept whole as the JSON text of its fields (an area's
// record, the chosen language). Read as none when absent or empty; text that
// does not parse, or an entry of another kind, reads as none with an error line.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Game/Scripts/Frame/StoredKey.h"

template <typename T>
struct StoreObject {
    using Value = std::optional<T>;
    static constexpr StoreCodec::Encoding kEncoding = StoreCodec::Encoding::Object;
    struct Entry {};

    static std::optional<T> Read(std::string_view key, const Entry&) {
        const std::optional<std::string> text = StoreCodec::ReadObjectText(key);
        if (!text) return std::nullopt;
        nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_discarded()) {
            StoreCodec::ReportDamaged(key, *text, "is not valid JSON");
            return std::nullopt;
        }
        try {
            return j.get<T>();
        } catch (const nlohmann::json::exception& e) {
            StoreCodec::ReportDamaged(key, *text, e.what());
            return std::nullopt;
        }
    }
    static void Write(std::string_view key, const T& value, const Entry&) {
        // Invalid UTF-8 in a text field is replaced rather than failing the write.
        StoreCodec::WriteString(
            key, nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    static std::string DefaultText(const Entry&) { return "none"; }
};
