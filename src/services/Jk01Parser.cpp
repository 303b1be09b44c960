/*
 * Reads a net and a tare weight from fixed columns of a byte frame. tryParse uses the position of
 * the unit to choose the column widths, has the fields checked for permitted characters and
 * converts them to numbers; frameLength then tells how many bytes the match takes up.
 */
#include "services/Jk01Parser.h"

#include <QByteArray>

namespace tessivane {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

std::optional<Jk01Weight> Jk01Parser::tryParse(QByteArrayView bytes) {
    if (bytes.size() < minimumLength) {
        return std::nullopt;
    }
    const char sign = bytes.at(0);
    if (sign != '+' && sign != '-') {
        return std::nullopt;
    }
    const bool negative = sign == '-';
    const qsizetype lb = bytes.indexOf(QByteArrayView("lb"));
    const qsizetype kg = bytes.indexOf(QByteArrayView("kg"));
    // The unit's offset gives the layout: sign at 0, net at 1 to 6, tare at 7 to 12, "lb" at 13.
    // "+012.50001.20lb" reads as net 12.5 and tare 1.2. Once a unit is in its place, a bad field
    // ends the parse without trying the other layouts.
    if (lb == 13) {
        return _tryFixed(bytes, negative, 6, 6);
    }
    if (kg == 15) {
        return _tryFixed(bytes, negative, 7, 7);
    }
    // With no unit in its place the seven-wide columns are assumed. Only the net is checked here;
    // a tare without a number reads as 0.
    if (bytes.size() >= 15) {
        const QByteArrayView net = bytes.sliced(1, 7);
        if (_looksLikeWeight(net)) {
            return Jk01Weight{_parseWeight(net, negative), _parseWeight(bytes.sliced(8, 7), false)};
        }
    }
    return std::nullopt;
}

qsizetype Jk01Parser::frameLength(QByteArrayView bytes) {
    qsizetype used = 15;
    if (bytes.size() >= 17 && bytes.at(13) == 'l' && bytes.at(14) == 'b') {
        // At least 17 bytes are there, so offset 15 can be read. Only the carriage return is
        // tested; the line feed is taken to follow it.
        used = bytes.at(15) == '\r' ? 17 : 15;
    } else if (bytes.size() >= 19) {
        used = 19;
    }
    return qMin(used, bytes.size());
}

std::optional<Jk01Weight> Jk01Parser::_tryFixed(QByteArrayView text, bool negative, int netWidth,
                                                int tareWidth) {
    if (text.size() < 1 + netWidth + tareWidth) {
        return std::nullopt;
    }
    const QByteArrayView net = text.sliced(1, netWidth);
    const QByteArrayView tare = text.sliced(1 + netWidth, tareWidth);
    if (!_looksLikeWeight(net) || !_looksLikeWeight(tare)) {
        return std::nullopt;
    }
    return Jk01Weight{_parseWeight(net, negative), _parseWeight(tare, false)};
}

bool Jk01Parser::_looksLikeWeight(QByteArrayView field) {
    // A field of spaces or points alone passes the loop, and this flag is what refuses it.
    bool digit = false;
    for (const char c : field) {
        if (isDigit(c)) {
            digit = true;
        } else if (c != '.' && c != ' ') {
            return false;
        }
    }
    return digit;
}

double Jk01Parser::_parseWeight(QByteArrayView field, bool negative) {
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && isSpace(field.at(begin))) {
        ++begin;
    }
    while (end > begin && isSpace(field.at(end - 1))) {
        --end;
    }
    // ^[+-]?\d*\.?\d+ : optional sign, digits, then a point only when a digit follows it.
    qsizetype i = begin;
    if (i < end && (field.at(i) == '+' || field.at(i) == '-')) {
        ++i;
    }
    const qsizetype integerStart = i;
    while (i < end && isDigit(field.at(i))) {
        ++i;
    }
    // "12." gives 12, as a point with no digit after it stays outside the match; ".5" gives 0.5.
    qsizetype matchEnd = i;
    if (i + 1 < end && field.at(i) == '.' && isDigit(field.at(i + 1))) {
        i += 2;
        while (i < end && isDigit(field.at(i))) {
            ++i;
        }
        matchEnd = i;
    } else if (i == integerStart) {
        matchEnd = begin; // no digit at all: no match
    }
    double value = 0;
    if (matchEnd > begin) {
        bool ok = false;
        value = field.sliced(begin, matchEnd - begin).toByteArray().toDouble(&ok);
        if (!ok) {
            value = 0;
        }
    }
    return negative ? -value : value;
}

} // namespace tessivane
