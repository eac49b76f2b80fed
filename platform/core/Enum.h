#pragma once
// Named enumerations. One list macro gives the enum class, its member count and
// its name table (Chinese member names included):
//
//   #define PATH_RANGE(X) X(All, -1) X(外围, 0) X(城镇, 1)
//   ENGINE_ENUM(PathRange, int, PATH_RANGE)
//
//   engine::EnumName(PathRange::城镇)          -> "城镇"
//   engine::EnumParse<PathRange>("外围")       -> PathRange::外围
//   engine::EnumCount<PathRange>()             -> 3
//   engine::EnumMembers<PathRange>()           -> the members in declaration order
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#define ENGINE_ENUM_MEMBER_(name, value) name = value,
#define ENGINE_ENUM_PAIR_(name, value) {name, #name},

#define ENGINE_ENUM(E, U, LIST)                                                                \
    enum class E : U { LIST(ENGINE_ENUM_MEMBER_) };                                            \
    struct E##_EnumMeta {                                                                      \
        using enum E;                                                                          \
        static constexpr std::pair<E, std::string_view> entries[] = {LIST(ENGINE_ENUM_PAIR_)}; \
    };                                                                                         \
    constexpr std::span<const std::pair<E, std::string_view>> EngineEnumEntries(E) {           \
        return E##_EnumMeta::entries;                                                          \
    }

namespace engine {

template <typename E>
constexpr auto EnumEntries() {
    return EngineEnumEntries(E{});
}

template <typename E>
constexpr int EnumCount() {
    return static_cast<int>(EnumEntries<E>().size());
}

// The member's name, or "" for a value that names no member.
template <typename E>
constexpr std::string_view EnumName(E value) {
    for (const auto& [member, name] : EnumEntries<E>())
        if (member == value) return name;
    return {};
}

template <typename E>
constexpr std::optional<E> EnumParse(std::string_view name) {
    for (const auto& [member, n] : EnumEntries<E>())
        if (n == name) return member;
    return std::nullopt;
}

template <typename E>
constexpr bool EnumDefined(std::underlying_type_t<E> raw) {
    for (const auto& [member, n] : EnumEntries<E>())
        if (static_cast<std::underlying_type_t<E>>(member) == raw) return true;
    return false;
}

}  // namespace engine
