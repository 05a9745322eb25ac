#pragma once

#include <QtGlobal>

#include <type_traits>

namespace Kalvex {

#ifdef TARN_CHECK_ID_WIDTH

// An id as the reply reader reads it, as the id-width rule compiles the program
// (tests/rules/tst_IdWidthCheck): it becomes a qint64 (or a quint64) without a word, while a
// conversion to any other number type, which would cut or round it, is named by the compiler
// where the program makes it, in whatever spelling (implicit, int(...), static_cast, a key, a
// member or a parameter of that type). A venue id goes to its 32-bit form through a function
// that takes the qint64 and refuses what does not fit.
class ReadId
{
public:
    constexpr ReadId(qint64 id) : m_id(id) {}
    constexpr operator qint64() const { return m_id; }

    template <typename Narrower,
              std::enable_if_t<std::is_arithmetic<Narrower>::value && !std::is_same<Narrower, qint64>::value
                                   && !std::is_same<Narrower, quint64>::value,
                               int> = 0>
    [[deprecated("id width: narrowed: keep it in 64 bits, a venue id through a function that refuses what does not fit")]]
    constexpr operator Narrower() const
    {
        return static_cast<Narrower>(m_id);
    }

    // Comparing an id with a whole number compares the two whole, as qint64 does.
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator==(ReadId id, Whole other) { return id.m_id == other; }
    template <typename Whole, std::enable_if_t<std::is_integral<Whole>::value, int> = 0>
    friend constexpr bool operator!=(ReadId id, Whole other) { return id.m_id != other; }

private:
    qint64 m_id;
};

// Marks what reads an id, so that the rule counts the reads it reached.
#define TARN_ID_READ [[deprecated("id width: read")]]

#else

#define TARN_ID_READ

// An id as the reply reader reads it: a whole number in 64 bits.
using ReadId = qint64;

#endif

} // namespace Kalvex
