/*
 * Turns the fields of objects and records into JSON and back, and repoints references after a
 * copy. The codec is picked at compile time from the field's type; list and record codecs call the
 * codecs of their elements and members, so nested data is walked recursively. Load reports a bad
 * value through the context. References are only noted during Load and filled in by later fixups,
 * so a loaded field must stay at its address until those have run. Remap does work only for
 * references and for the lists and records that may hold them.
 */
#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SerializationContext.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class Asset;

// How one field type is read from JSON, written to JSON and fixed up after a copy. A bad value
// logs an error naming the field and leaves the field as it was (its default).
// Records (plain structs) take part by offering `template <class V> void Fields(V& v)` that
// calls v("name", member) for each member.
template <typename T, typename Enable = void> struct FieldCodec;

// Names for an enumeration's values, so content can say "Manual" instead of 1. Specialise with
// `static std::vector<std::string> names()` in value order (values 0, 1, 2...).
template <typename E> struct EnumNames;
// EnumNames is only declared above, so for an enum without a specialisation the names() expression
// is ill-formed and the concept is simply false. A specialisation must be visible before the
// enum's codec is first used.
template <typename E> concept NamedEnum = requires { EnumNames<E>::names(); };

namespace detail {
// The shortest decimal that reads back as the same float, so 1.1f is written 1.1, not
// 1.100000023841858.
inline double Shortest(float v) {
    char buf[32];
    // to_chars writes no terminator, so the last byte is held back for the '\0' that strtod needs.
    char* end = std::to_chars(buf, buf + sizeof buf - 1, v).ptr;
    *end = '\0';
    return std::strtod(buf, nullptr);
}

// A double as a float when it rounds to a finite one (the largest float's own shortest decimal,
// 3.4028235e38, lies just above it); false when it would overflow.
inline bool FitFloat(double d, float& out) {
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr double kHalfUlp = 0x1p103;  // half the gap between the two largest floats
    // The sum is exactly 2^128 - 2^103, the point from which rounding to nearest would leave the
    // float range. 3.4028235e38 lies below it and is pinned to kMax, while 3.5e38 is refused and
    // leaves `out` untouched.
    if (!std::isfinite(d) || std::fabs(d) >= kMax + kHalfUlp) return false;
    out = std::fabs(d) > kMax ? static_cast<float>(std::copysign(kMax, d)) : static_cast<float>(d);
    return true;
}

// A JSON number a float can hold.
inline bool ReadFloat(const nlohmann::json& j, float& out) { return j.is_number() && FitFloat(j.get<double>(), out); }

// The length must match exactly, which lets callers try four and then three numbers on the same
// value. A failure part way leaves earlier entries of `out` overwritten, so callers pass a scratch
// array.
inline bool ReadFloats(const nlohmann::json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i)
        if (!ReadFloat(j[i], out[i])) return false;
    return true;
}

// A JSON whole number (integral, or a float with no fraction) that T can hold.
template <typename T> bool ReadWhole(const nlohmann::json& j, T& out) {
    using L = std::numeric_limits<T>;
    // nlohmann's parser stores non-negative whole numbers as unsigned, and is_number_integer() is
    // true for both kinds. This test must come first, or a value above the int64_t range would be
    // read through int64_t and wrap.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(L::max())) return false;
        out = static_cast<T>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const auto i = j.get<std::int64_t>();
        // Negative values are turned away before the cast to unsigned, where -1 would become 2^64
        // - 1 and fit a 64-bit T.
        if constexpr (std::is_unsigned_v<T>) {
            if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(L::max())) return false;
        } else {
            if (i < static_cast<std::int64_t>(L::min()) || i > static_cast<std::int64_t>(L::max())) return false;
        }
        out = static_cast<T>(i);
        return true;
    }
    if (!j.is_number_float()) return false;
    // The upper bound is built from max() / 2 + 1 because max() + 1 would overflow T. For a 32-bit
    // int it is 2^30 * 2.0 = 2^31, so 2147483647.0 passes and 2147483648.0 fails.
    const double d = j.get<double>();
    // max() + 1 is a power of two, so exact as a double.
    if (!std::isfinite(d) || std::floor(d) != d || d < static_cast<double>(L::min()) ||
        d >= static_cast<double>(L::max() / 2 + 1) * 2.0)
        return false;
    out = static_cast<T>(d);
    return true;
}
} // namespace detail

template <> struct FieldCodec<bool> {
    // Whole numbers count as true when non-zero, so 0 and 1 work; 1.0 is held as a floating number
    // and is refused.
    static void Load(bool& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer()) v = j.get<double>() != 0;
        else ctx.Error(f, "expected true or false");
    }
    static void Save(const bool& v, nlohmann::json& j, SaveContext&) { j = v; }
    static void Remap(bool&, const CopyContext&) {}
};

template <typename T> struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void Load(T& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        if (!j.is_number()) {
            ctx.Error(f, std::is_integral_v<T> ? "expected a whole number" : "expected a number");
            return;
        }
        // The double serves the finiteness and fraction tests and the floating targets. Whole
        // numbers are read again from j by ReadWhole, since a 64-bit value above 2^53 could lose
        // digits here.
        const double d = j.get<double>();
        if (!std::isfinite(d)) {
            ctx.Error(f, "expected a finite number");
            return;
        }
        if constexpr (std::is_integral_v<T>) {
            // Separates two failures to give a fitting message: for a uint8_t field 2.5 is
            // "expected a whole number", 300 is "out of range (0 to 255)", and 2.0 is accepted as
            // 2.
            if (j.is_number_float() && std::floor(d) != d) ctx.Error(f, "expected a whole number");
            else if (!detail::ReadWhole(j, v))
                ctx.Error(f, j.dump() + " is out of range (" + std::to_string(std::numeric_limits<T>::min()) + " to " +
                                 std::to_string(std::numeric_limits<T>::max()) + ")");
        } else {
            if constexpr (std::is_same_v<T, float>) {
                if (!detail::FitFloat(d, v)) ctx.Error(f, j.dump() + " is out of range");
            } else {
                v = static_cast<T>(d);
            }
        }
    }
    static void Save(const T& v, nlohmann::json& j, SaveContext&) {
        if constexpr (std::is_same_v<T, float>) j = detail::Shortest(v);
        else j = v;
    }
    static void Remap(T&, const CopyContext&) {}
};

template <> struct FieldCodec<std::string> {
    static void Load(std::string& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        if (j.is_string()) v = j.get<std::string>();
        else ctx.Error(f, "expected a text");
    }
    static void Save(const std::string& v, nlohmann::json& j, SaveContext&) { j = v; }
    static void Remap(std::string&, const CopyContext&) {}
};

template <typename E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Load(E& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        if (j.is_number_integer()) {
            using U = std::underlying_type_t<E>;
            // Reading into the underlying type refuses numbers the enum cannot hold before the
            // cast to E. Without names, a value that fits is accepted; with names it must also
            // index the list, so with three names 2 passes and 3 is an error.
            U raw{};
            bool ok = detail::ReadWhole(j, raw);
            // A negative value turns into a huge index, so one test covers both ends.
            if constexpr (NamedEnum<E>) ok = ok && static_cast<std::size_t>(raw) < EnumNames<E>::names().size();
            if (ok) v = static_cast<E>(raw);
            else ctx.Error(f, "unknown value " + j.dump());
            return;
        }
        if constexpr (NamedEnum<E>) {
            if (j.is_string()) {
                const auto names = EnumNames<E>::names();
                // The position of the matching name is the value: with names {"Auto", "Manual"},
                // "Manual" gives 1. The match is case-sensitive, and a repeated name gives its
                // first position.
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (names[i] == j.get<std::string>()) {
                        v = static_cast<E>(i);
                        return;
                    }
                ctx.Error(f, "unknown value \"" + j.get<std::string>() + "\"");
                return;
            }
        }
        ctx.Error(f, "expected an enumeration value");
    }
    static void Save(const E& v, nlohmann::json& j, SaveContext&) {
        if constexpr (NamedEnum<E>) {
            const auto names = EnumNames<E>::names();
            const auto i = static_cast<std::size_t>(v);
            // The test keeps a value with no name from indexing past the list; it is written as a
            // number instead.
            if (i < names.size()) {
                j = names[i];
                return;
            }
        }
        j = static_cast<int>(v);
    }
    static void Remap(E&, const CopyContext&) {}
};

template <> struct FieldCodec<Vector2> {
    static void Load(Vector2& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        // Read into a scratch array so that a list failing half way, such as [1, "a"], leaves the
        // vector untouched. The other fixed-size codecs below do the same.
        float a[2];
        if (detail::ReadFloats(j, a, 2)) v = {a[0], a[1]};
        else ctx.Error(f, "expected [x, y]");
    }
    static void Save(const Vector2& v, nlohmann::json& j, SaveContext&) {
        // nlohmann makes an array from this braced list; it would make an object only if every
        // element were a [string, value] pair.
        j = {detail::Shortest(v.x), detail::Shortest(v.y)};
    }
    static void Remap(Vector2&, const CopyContext&) {}
};

template <> struct FieldCodec<Vector3> {
    static void Load(Vector3& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        float a[3];
        if (detail::ReadFloats(j, a, 3)) v = {a[0], a[1], a[2]};
        else ctx.Error(f, "expected [x, y, z]");
    }
    static void Save(const Vector3& v, nlohmann::json& j, SaveContext&) {
        j = {detail::Shortest(v.x), detail::Shortest(v.y), detail::Shortest(v.z)};
    }
    static void Remap(Vector3&, const CopyContext&) {}
};

template <> struct FieldCodec<Vector4> {
    static void Load(Vector4& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        float a[4];
        if (detail::ReadFloats(j, a, 4)) v = {a[0], a[1], a[2], a[3]};
        else ctx.Error(f, "expected [x, y, z, w]");
    }
    static void Save(const Vector4& v, nlohmann::json& j, SaveContext&) {
        j = {detail::Shortest(v.x), detail::Shortest(v.y), detail::Shortest(v.z), detail::Shortest(v.w)};
    }
    static void Remap(Vector4&, const CopyContext&) {}
};

// A rotation is [x, y, z, w], or three Euler angles in degrees [pitch, yaw, roll].
template <> struct FieldCodec<Quaternion> {
    static void Load(Quaternion& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        // The length of the list picks the form. Four numbers are normalised, so content may give
        // rounded or unscaled components.
        float a[4];
        if (detail::ReadFloats(j, a, 4)) v = Quaternion(a[0], a[1], a[2], a[3]).normalized();
        else if (detail::ReadFloats(j, a, 3)) v = Quaternion::Euler(a[0], a[1], a[2]);
        else ctx.Error(f, "expected [x, y, z, w] or Euler degrees [x, y, z]");
    }
    static void Save(const Quaternion& v, nlohmann::json& j, SaveContext&) {
        // Four components are written whichever form was loaded, so Euler angles in content come
        // back as a quaternion after a save.
        j = {detail::Shortest(v.x), detail::Shortest(v.y), detail::Shortest(v.z), detail::Shortest(v.w)};
    }
    static void Remap(Quaternion&, const CopyContext&) {}
};

// A colour is [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <> struct FieldCodec<Color> {
    static void Load(Color& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        float a[4];
        // Three numbers give an opaque colour, with alpha 1.
        if (detail::ReadFloats(j, a, 4)) v = Color(a[0], a[1], a[2], a[3]);
        else if (detail::ReadFloats(j, a, 3)) v = Color(a[0], a[1], a[2], 1.f);
        else if (j.is_string()) {
            // FromHex fills a temporary, so a bad string cannot leave the field half written.
            Color c;
            if (Color::FromHex(j.get<std::string>(), c)) v = c;
            else ctx.Error(f, "bad colour \"" + j.get<std::string>() + "\"");
        } else ctx.Error(f, "expected [r, g, b, a] or \"#RRGGBB\"");
    }
    static void Save(const Color& v, nlohmann::json& j, SaveContext&) {
        j = {detail::Shortest(v.r), detail::Shortest(v.g), detail::Shortest(v.b), detail::Shortest(v.a)};
    }
    static void Remap(Color&, const CopyContext&) {}
};

// A rectangle is [x, y, width, height].
template <> struct FieldCodec<Rect> {
    static void Load(Rect& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        float a[4];
        if (detail::ReadFloats(j, a, 4)) v = Rect(a[0], a[1], a[2], a[3]);
        else ctx.Error(f, "expected [x, y, width, height]");
    }
    static void Save(const Rect& v, nlohmann::json& j, SaveContext&) {
        j = {detail::Shortest(v.x), detail::Shortest(v.y), detail::Shortest(v.width), detail::Shortest(v.height)};
    }
    static void Remap(Rect&, const CopyContext&) {}
};

// A layer mask is a list of layer names (["Default", "CarBody"]) or the bits as a whole number.
template <> struct FieldCodec<LayerMask> {
    static void Load(LayerMask& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        // The second test admits non-negative numbers stored as signed, as happens when JSON is
        // built in code from an int. Only the low 32 bits are kept. A negative number falls
        // through to the error, so -1 does not mean every layer.
        if (j.is_number_unsigned() || (j.is_number_integer() && j.get<long long>() >= 0)) {
            v = LayerMask(static_cast<std::uint32_t>(j.get<unsigned long long>() & 0xffffffffull));
        } else if (j.is_array()) {
            // Bits are gathered apart and stored only once the whole list has resolved, so one
            // unknown name or non-text entry rejects it all. ["Default", "CarBody"] gives 1 << 0 |
            // 1 << 9 = 513, and an empty list gives an empty mask.
            std::uint32_t bits = 0;
            for (const auto& e : j) {
                const int layer = e.is_string() ? LayerMask::NameToLayer(e.get<std::string>()) : -1;
                if (layer < 0) {
                    ctx.Error(f, "unknown layer " + e.dump());
                    return;
                }
                bits |= 1u << layer;
            }
            v = LayerMask(bits);
        } else ctx.Error(f, "expected a list of layer names or a whole number");
    }
    // Written as bits rather than names, so bits of unnamed layers are kept too.
    static void Save(const LayerMask& v, nlohmann::json& j, SaveContext&) { j = v.value; }
    static void Remap(LayerMask&, const CopyContext&) {}
};

// The JSON is held as it is, so references written inside it are neither resolved on load nor
// repointed after a copy.
template <> struct FieldCodec<nlohmann::json> {
    static void Load(nlohmann::json& v, const nlohmann::json& j, LoadContext&, const std::string&) { v = j; }
    static void Save(const nlohmann::json& v, nlohmann::json& j, SaveContext&) { j = v; }
    static void Remap(nlohmann::json&, const CopyContext&) {}
};

template <typename T> struct FieldCodec<std::vector<T>> {
    static void Load(std::vector<T>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        if (!j.is_array()) {
            ctx.Error(f, "expected a list");
            return;
        }
        // Sized once: deferred reference fixups keep pointers into the elements.
        v.clear();
        // Clearing first makes each element start from its default, so one that fails to load
        // holds that instead of an old value, and the list keeps its length. Errors name the
        // element, as in "wheels[2]".
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Load(v[i], j[i], ctx, f + "[" + std::to_string(i) + "]");
    }
    static void Save(const std::vector<T>& v, nlohmann::json& j, SaveContext& ctx) {
        j = nlohmann::json::array();
        for (const T& e : v) {
            nlohmann::json item;
            FieldCodec<T>::Save(e, item, ctx);
            j.push_back(std::move(item));
        }
    }
    static void Remap(std::vector<T>& v, const CopyContext& ctx) {
        for (T& e : v) FieldCodec<T>::Remap(e, ctx);
    }
};

// vector<bool> has no element references; read it through a plain list.
template <> struct FieldCodec<std::vector<bool>> {
    static void Load(std::vector<bool>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        if (!j.is_array()) {
            ctx.Error(f, "expected a list");
            return;
        }
        v.clear();
        for (const auto& e : j) {
            // A bad entry logs an error and goes in as false, so later entries keep their
            // positions. The error names the list, not the entry.
            bool b = false;
            FieldCodec<bool>::Load(b, e, ctx, f);
            v.push_back(b);
        }
    }
    static void Save(const std::vector<bool>& v, nlohmann::json& j, SaveContext&) {
        j = nlohmann::json::array();
        for (bool b : v) j.push_back(b);
    }
    static void Remap(std::vector<bool>&, const CopyContext&) {}
};

// A reference to an object of the same tree: its "id" or its path from the root, or null.
// A component reference names the object; the component is the first of the field's type there,
// or {"ref": "id", "index": k} for the k-th.
template <typename T> struct FieldCodec<Ref<T>> {
    // Null clears the reference at once. The other forms are reduced to a key and an index here
    // and looked up later, so a reference may name an object that is read after it. The number 7
    // and the text "7" give the same key.
    static void Load(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        std::string key;
        int index = 0;
        if (j.is_string()) key = j.get<std::string>();
        else if (j.is_number_integer()) key = std::to_string(j.get<long long>());
        else if (j.is_object() && j.contains("ref")) {
            const auto& r = j["ref"];
            if (r.is_string()) key = r.get<std::string>();
            else if (r.is_number_integer()) key = std::to_string(r.get<long long>());
            // An index that is no whole number is refused here; a negative one, or one past the
            // object's components, is only found in the fixup, when the component count is known.
            if (j.contains("index") && !detail::ReadWhole(j["index"], index)) {
                ctx.Error(f, "\"index\" expected a whole number");
                return;
            }
        } else {
            ctx.Error(f, "expected a reference (an object id or path)");
            return;
        }
        // The fixup writes through this raw pointer, so the field must not move before it runs.
        // `where` is copied because the context may point at another place by then; it is put back
        // before an error is logged. Until the fixup succeeds the field keeps its former value.
        Ref<T>* target = &v;
        const std::string where = ctx.where;
        ctx.Defer([target, key, index, f, where](LoadContext& c) {
            SceneObject* o = c.Resolve(key);
            if (!o) {
                c.where = where;
                c.Error(f, "reference \"" + key + "\" matches no object of this file");
                return;
            }
            if constexpr (std::is_base_of_v<SceneObject, T>) {
                *target = Ref<T>(o);
            } else {
                // The index counts within the list GetComponents<T> returns. Save searches the
                // same list, so both sides depend on its order.
                auto all = o->GetComponents<T>();
                if (index < 0 || index >= static_cast<int>(all.size())) {
                    c.where = where;
                    c.Error(f, "object \"" + key + "\" has no such component for this reference");
                    return;
                }
                *target = Ref<T>(all[index]);
            }
        });
    }
    static void Save(const Ref<T>& v, nlohmann::json& j, SaveContext& ctx) {
        T* t = v.get();
        if (!t) {
            j = nullptr;
            return;
        }
        if constexpr (std::is_base_of_v<SceneObject, T>) {
            // A negative id means the context has no id for the object, and the reference is
            // written as null.
            const int id = ctx.IdOf(t);
            j = id < 0 ? nlohmann::json(nullptr) : nlohmann::json(std::to_string(id));
        } else {
            SceneObject* o = t->gameObject();
            const int id = ctx.IdOf(o);
            if (id < 0) {
                j = nullptr;
                return;
            }
            // The first component is saved in the short form, such as "12"; the third becomes
            // {"ref": "12", "index": 2}, which Load reads back to the same position.
            auto all = o->template GetComponents<T>();
            int index = 0;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i] == t) index = static_cast<int>(i);
            if (index == 0) j = std::to_string(id);
            else j = {{"ref", std::to_string(id)}, {"index", index}};
        }
    }
    // Runs on copied data whose references still point at the originals. If the target was copied
    // too, the reference moves to that copy; otherwise it stays as it was, so links leading out of
    // the copied tree survive.
    static void Remap(Ref<T>& v, const CopyContext& ctx) {
        if (T* t = v.get())
            if (Object* copy = ctx.CopyOf(t)) v = Ref<T>(dynamic_cast<T*>(copy));
    }
};

// Plain records with a Fields visitor.
namespace detail {
// The visitors hold references to their caller's JSON, context and path, so they must not outlive
// the Fields call they are made for.
struct RecordLoader {
    const nlohmann::json& j;
    LoadContext& ctx;
    const std::string& prefix;
    template <typename F> void operator()(const char* name, F& field) {
        // A missing key leaves the field at its default without an error, and keys that no field
        // asks for are ignored. The path grows with the nesting, as in "car.wheels[2].radius".
        if (auto it = j.find(name); it != j.end()) FieldCodec<F>::Load(field, *it, ctx, prefix + "." + name);
    }
};
struct RecordSaver {
    nlohmann::json& j;
    SaveContext& ctx;
    // j[name] creates the key, so each visited field is written even when it still has its default
    // value.
    template <typename F> void operator()(const char* name, F& field) { FieldCodec<F>::Save(field, j[name], ctx); }
};
struct RecordRemapper {
    const CopyContext& ctx;
    template <typename F> void operator()(const char*, F& field) { FieldCodec<F>::Remap(field, ctx); }
};
} // namespace detail

// Chosen for classes whose Fields accepts a visitor; the test tries only the remapper, yet Fields
// must take all three. Records can nest in lists and in other records, since their members go back
// through FieldCodec.
template <typename T> struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && requires(T& t, detail::RecordRemapper& r) { t.Fields(r); }>> {
    static void Load(T& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        if (!j.is_object()) {
            ctx.Error(f, "expected an object");
            return;
        }
        detail::RecordLoader l{j, ctx, f};
        v.Fields(l);
    }
    static void Save(const T& v, nlohmann::json& j, SaveContext& ctx) {
        j = nlohmann::json::object();
        detail::RecordSaver s{j, ctx};
        // One non-const Fields serves loading and saving alike, hence the cast. RecordSaver only
        // reads the members, and Fields itself must not change them, or saving would alter the
        // record.
        const_cast<T&>(v).Fields(s);
    }
    static void Remap(T& v, const CopyContext& ctx) {
        detail::RecordRemapper r{ctx};
        v.Fields(r);
    }
};

// Reads a whole record from JSON (for data assets); returns false when errors were logged.
template <typename T> bool LoadRecord(T& record, const nlohmann::json& j, LoadContext& ctx) {
    // Comparing counts keeps errors the context already held from failing this record.
    const int before = ctx.errorCount();
    FieldCodec<T>::Load(record, j, ctx, "");
    // Must run before returning, while the record is still at the address the fixups point to;
    // their errors count towards the result too. When the result is false, fields that read well
    // are still set.
    ctx.RunFixups();
    return ctx.errorCount() == before;
}

// For a record, the result is an object in the form LoadRecord takes.
template <typename T> nlohmann::json SaveRecord(const T& record) {
    SaveContext ctx;
    nlohmann::json j;
    FieldCodec<T>::Save(record, j, ctx);
    return j;
}

} // namespace engine
