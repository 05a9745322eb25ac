#pragma once

#include <QtGlobal>

#ifdef TARN_CHECK_ID_WIDTH
#include <QHashFunctions>
#endif

#include <type_traits>

namespace Kalvex {

#ifdef TARN_CHECK_ID_WIDTH

class IdOut;

// An id as the reply reader reads it, as the id-width rule compiles the program
// (tests/rules/tst_IdWidthCheck): the program holds it as a ReadId wherever it carries it (a
// local, a member, a key, a container, a parameter), and lets it leave only through IdOut, which
// keeps its 64 bits. Any conversion to a number type, a qint64 among them, is named by the
// compiler where the program makes it, in whatever spelling (implicit, int(...), static_cast, a
// key, a member or a parameter of that type): an id held in a plain number is out of the rule's
// sight, and a later cut of it would not be seen.
class ReadId
{
public:
    constexpr ReadId() = default;
    constexpr ReadId(qint64 id) : m_id(id) {}

    template <typename Number, std::enable_if_t<std::is_arithmetic<Number>::value, int> = 0>
    [[deprecated("id width: taken as a number: hold it as a Kalvex::ReadId and let it leave through Kalvex::IdOut")]]
    constexpr operator Number() const
    {
        return static_cast<Number>(m_id);
    }

    // Ids compare, order and hash whole, as qint64 does, with each other and with whole numbers.
    friend constexpr bool operator==(ReadId id, ReadId other) { return id.m_id == other.m_id; }
    friend constexpr bool operator!=(ReadId id, ReadId other) { return id.m_id != other.m_id; }
    friend constexpr bool operator<(ReadId id, ReadId other) { return id.m_id < other.m_id; }
    friend constexpr bool operator>(ReadId id, ReadId other) { return id.m_id > other.m_id; }
    friend constexpr bool operator<=(ReadId id, ReadId other) { return id.m_id <= other.m_id; }
    friend constexpr bool operator>=(ReadId id, ReadId other) { return id.m_id >= other.m_id; }
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator==(ReadId id, Whole other) { return id.m_id == other; }
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator!=(ReadId id, Whole other) { return id.m_id != other; }
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator==(Whole other, ReadId id) { return id.m_id == other; }
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator!=(Whole other, ReadId id) { return id.m_id != other; }
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator<(ReadId id, Whole other) { return id.m_id < other; }
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator>(ReadId id, Whole other) { return id.m_id > other; }
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator<=(ReadId id, Whole other) { return id.m_id <= other; }
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator>=(ReadId id, Whole other) { return id.m_id >= other; }
    friend uint qHash(ReadId id, uint seed = 0) { return ::qHash(id.m_id, seed); }

private:
    friend class IdOut;

    qint64 m_id = 0;
};

// Marks what reads an id, so that the rule counts the reads it reached.
#define TARN_ID_READ [[deprecated("id width: read")]]

#else

#define TARN_ID_READ

// An id as the reply reader reads it: a whole number in 64 bits.
using ReadId = qint64;

#endif

} // namespace Kalvex
