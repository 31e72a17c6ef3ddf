/*
 * Each enum here is paired with an array of its names, and one shared reader turns a JSON value
 * into an enumerator by looking it up there. A macro stamps out a FieldCodec specialization per
 * enum that forwards to this reader. The enumerators have no explicit values, so the position in
 * the enum, the index in the array and the number in a scene file are the same thing; reordering
 * an enum means reordering its array.
 */
#pragma once
// Enumerations of the UI layer that scene files may write by name
// ("UpperLeft") or by number (0).
#include <array>
#include <string>

#include "engine/core/FieldCodec.h"

namespace Vell::Engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
// The array length must match the number of names: a larger length would leave null entries, which
// ReadNamedEnum compares and prints.
inline constexpr std::array<const char*, 9> kTextAnchorNames = {"UpperLeft",   "UpperCenter", "UpperRight",
                                                                "MiddleLeft",  "MiddleCenter", "MiddleRight",
                                                                "LowerLeft",   "LowerCenter", "LowerRight"};
// 0, 0.5 or 1 along each axis.
inline Vector2 AnchorFraction(TextAnchor anchor) {
    // The enumerators run row by row, so the remainder gives the column and the quotient the row.
    // MiddleRight is 5: 5 % 3 = 2 gives x = 1, and 5 / 3 = 1 gives y = 0.5.
    int i = static_cast<int>(anchor);
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

enum class FitMode { Unconstrained, PreferredSize };
inline constexpr std::array<const char*, 2> kFitModeNames = {"Unconstrained", "PreferredSize"};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline constexpr std::array<const char*, 4> kSliderDirectionNames = {"LeftToRight", "RightToLeft", "BottomToTop",
                                                                     "TopToBottom"};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
inline constexpr std::array<const char*, 3> kGridConstraintNames = {"Flexible", "FixedColumnCount", "FixedRowCount"};

enum class ContentType { Standard, Password };
inline constexpr std::array<const char*, 2> kContentTypeNames = {"Standard", "Password"};

template <class E, size_t N>
void ReadNamedEnum(const Json& value, E& field, FieldReadContext& context, const std::array<const char*, N>& names) {
    if (value.is_number_integer()) {
        long long index = value.get<long long>();
        if (index >= 0 && index < static_cast<long long>(N)) {
            field = static_cast<E>(index);
            return;
        }
    } else if (value.is_string()) {
        std::string text = value.get<std::string>();
        // Names match exactly, including case.
        for (size_t i = 0; i < N; ++i) {
            if (text == names[i]) {
                field = static_cast<E>(i);
                return;
            }
        }
    }
    // A wrong type, an index out of range and an unknown name all end here, with field left as it
    // was.
    std::string expected;
    for (size_t i = 0; i < N; ++i) expected += (i ? ", " : "") + std::string(names[i]);
    context.Fail("expected one of " + expected);
}

#define VELL_NAMED_ENUM_CODEC(Type, Names)                                                  \
    template <>                                                                             \
    struct FieldCodec<Type> {                                                               \
        static std::string Kind() { return "enum"; }                                        \
        static void Read(const Json& value, Type& field, FieldReadContext& context) {      \
            ReadNamedEnum(value, field, context, Names);                                    \
        }                                                                                   \
    };

VELL_NAMED_ENUM_CODEC(TextAnchor, kTextAnchorNames)
VELL_NAMED_ENUM_CODEC(FitMode, kFitModeNames)
VELL_NAMED_ENUM_CODEC(SliderDirection, kSliderDirectionNames)
VELL_NAMED_ENUM_CODEC(GridConstraint, kGridConstraintNames)
VELL_NAMED_ENUM_CODEC(ContentType, kContentTypeNames)

#undef VELL_NAMED_ENUM_CODEC

}  // namespace Vell::Engine
