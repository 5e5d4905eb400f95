#pragma once
// The typed value of one result column. The alternatives stand in the platform's order;
// an SQL NULL is `none`, narrow text `string8`, wide text `string`, date and time `localTimeValue`.

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

namespace platform {

namespace valueKinds {
struct none {
    bool operator==(const none&) const = default;
};
struct binary {
    QByteArray bytes;
    bool operator==(const binary&) const = default;
};
struct binaryNonAtomic {
    QByteArray bytes;
    bool operator==(const binaryNonAtomic&) const = default;
};
struct object {
    QString text;
    bool operator==(const object&) const = default;
};
struct gmtTimeValue {
    QDateTime utc;
    bool operator==(const gmtTimeValue&) const = default;
};
struct localTimeValue {
    QDateTime local; // date and time as the database gave them, seconds and fractions kept
    bool operator==(const localTimeValue&) const = default;
};
struct pointer {
    const void* address = nullptr;
    bool operator==(const pointer&) const = default;
};
struct handle {
    std::intptr_t id = 0;
    bool operator==(const handle&) const = default;
};
} // namespace valueKinds

class value {
public:
    enum class kind {
        none,
        boolean,
        unsigned64,
        integer64,
        unsigned32,
        integer,
        real,
        character,
        string,
        string8,
        binary,
        binaryNonAtomic,
        object,
        gmtTimeValue,
        localTimeValue,
        pointer,
        handle
    };

    // Same order as `kind`.
    using storage =
        std::variant<valueKinds::none, bool, std::uint64_t, std::int64_t, std::uint32_t,
                     std::int32_t, double, QChar, QString, QByteArray, valueKinds::binary,
                     valueKinds::binaryNonAtomic, valueKinds::object, valueKinds::gmtTimeValue,
                     valueKinds::localTimeValue, valueKinds::pointer, valueKinds::handle>;

    value() = default;
    value(storage s) : v_(std::move(s)) {}

    kind which() const { return static_cast<kind>(v_.index()); }
    const storage& get() const { return v_; }
    template <class T> const T& as() const { return std::get<T>(v_); }

    bool operator==(const value&) const = default;

    // The value's generic text: "none()" for none, otherwise kind(payload).
    QString genericText() const;

private:
    storage v_;
};

// The kind's name as the platform spells it ("unsigned", "char", ...).
QString kindName(value::kind k);

} // namespace platform
