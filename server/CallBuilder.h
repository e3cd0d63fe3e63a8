#pragma once
// The one way to write a stored-procedure call text. Every call site builds
// its call here, never with printf or by pasting text:
//
//   CallBuilder("get_dates").Int(13000).Null().Text()      -> get_dates(13000,NULL)
//   CallBuilder("lookup").Str("User Bookmarks").Text()     -> lookup('User Bookmarks')
//   CallBuilder("get_history")
//       .Call(CallBuilder("fn_security_id").Str(symbol).Null())
//       .Int(date).Text()                                   -> get_history(fn_security_id('IBM',NULL),20240102)
//
// or, shorter, BuildCall("get_dates", 13000, kSqlNull).
//
// Strings are always placed inside single quotes and escaped so that the
// server reads back exactly the given text (no input can end the string or
// add SQL); numbers are formatted from numbers; a missing value is NULL. The
// texts are byte-identical to the printf formats "'%s'", "%d", "%ld", "%u",
// "%.Nf" and "NULL" for text without a backslash before a special character.
// The procedure name is written without the "wp_" prefix the transport adds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

struct SqlNull {};
inline constexpr SqlNull kSqlNull{};

// A floating-point argument written with a fixed number of decimals ("%.*f").
struct SqlFixed {
    double value;
    int decimals;
};
inline SqlFixed Fixed(double value, int decimals) { return SqlFixed{value, decimals}; }

class CallBuilder {
public:
    explicit CallBuilder(std::string_view procedure);

    // 'text', escaped.
    CallBuilder& Str(std::string_view text);
    CallBuilder& Str(const char* text) { return text ? Str(std::string_view(text)) : Null(); }
    CallBuilder& Str(const std::string& text) { return Str(std::string_view(text)); }
    // 'text', or NULL when there is none.
    CallBuilder& Str(const std::optional<std::string>& text);
    CallBuilder& Int(long long value);
    CallBuilder& Uint(unsigned long long value);
    // value with `decimals` digits after the point ("%.*f"); NULL when the
    // value is not a finite number.
    CallBuilder& Float(double value, int decimals);
    CallBuilder& Null();
    // A nested call, such as fn_security_id('IBM',NULL).
    CallBuilder& Call(const CallBuilder& nested);
    // A code written without quotes (a SIC or industry code, an institution
    // key as the server keeps it: "0100", "12A"); NULL for anything that is
    // not a plain code (see IsCode): callers check and refuse first.
    CallBuilder& Code(std::string_view code);
    // 1 to 16 ASCII letters and digits, the first a digit.
    static bool IsCode(std::string_view text);

    // Generic form used by BuildCall.
    CallBuilder& Arg(SqlNull) { return Null(); }
    CallBuilder& Arg(const SqlFixed& f) { return Float(f.value, f.decimals); }
    CallBuilder& Arg(const CallBuilder& nested) { return Call(nested); }
    CallBuilder& Arg(std::string_view text) { return Str(text); }
    CallBuilder& Arg(const std::string& text) { return Str(std::string_view(text)); }
    CallBuilder& Arg(const char* text) { return text ? Str(std::string_view(text)) : Null(); }
    template <typename T>
    CallBuilder& Arg(const std::optional<T>& value) {
        if (!value) return Null();
        return Arg(*value);
    }
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    CallBuilder& Arg(T value) {
        static_assert(!std::is_same_v<T, bool> && !std::is_same_v<T, char>,
                      "write a flag or a character as a number or a string explicitly");
        if constexpr (std::is_signed_v<T>)
            return Int(static_cast<long long>(value));
        else
            return Uint(static_cast<unsigned long long>(value));
    }
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    CallBuilder& Arg(T) = delete;  // say how many decimals: Fixed(value, n)

    // Separates the following arguments with ", " instead of "," (for the
    // calls whose plain format is written that way).
    CallBuilder& Spaced() {
        m_separator = ", ";
        return *this;
    }

    // The call text: name(arg,arg,...).
    std::string Text() const { return m_text + ")"; }
    operator std::string() const { return Text(); }

private:
    void Next();
    std::string m_text;
    const char* m_separator = ",";
    bool m_first = true;
};

template <typename... Args>
std::string BuildCall(std::string_view procedure, const Args&... args) {
    CallBuilder b(procedure);
    (b.Arg(args), ...);
    return b.Text();
}
