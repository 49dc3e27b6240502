// Names of the game's enumerations, one helper for all: an enumeration numbered 0 .. N - 1 declares its
// names in value order by specialising EnumNames, and gets ToString (its name, "?" for a number outside
// the list), TryParseEnum from a stored number and from a name (exact spelling; false and `out`
// untouched when it names none) and EnumNameList (every name joined, for messages).
//
//   template <> struct EnumNames<SplashType> {
//       static constexpr std::array<std::string_view, 2> names = {"FruitSplash", "FootPrintSplash"};
//   };
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pulpline {

template <class E>
struct EnumNames {};  // no names: the helpers below do not apply

template <class E>
concept NamedEnum = requires {
    EnumNames<E>::names.size();
};

// A list one name short would end in an empty name (the array fills up): refused when it is built.
template <NamedEnum E>
consteval bool EveryValueNamed() {
    for (std::string_view name : EnumNames<E>::names)
        if (name.empty()) return false;
    return true;
}

template <NamedEnum E>
inline constexpr int kEnumCount = [] {
    static_assert(EveryValueNamed<E>(), "an enumeration's name list is one name short");
    return static_cast<int>(EnumNames<E>::names.size());
}();

template <NamedEnum E>
constexpr std::string_view ToString(E value) {
    const int i = static_cast<int>(value);
    return i >= 0 && i < kEnumCount<E> ? EnumNames<E>::names[i] : std::string_view("?");
}

template <NamedEnum E>
constexpr bool TryParseEnum(int number, E& out) {
    if (number < 0 || number >= kEnumCount<E>) return false;
    out = static_cast<E>(number);
    return true;
}

template <NamedEnum E>
constexpr bool TryParseEnum(std::string_view name, E& out) {
    for (int i = 0; i < kEnumCount<E>; ++i)
        if (EnumNames<E>::names[i] == name) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

// "Banana, Orange, Cocos": every name in value order.
template <NamedEnum E>
std::string EnumNameList() {
    std::string list;
    for (std::string_view name : EnumNames<E>::names) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

}  // namespace pulpline
