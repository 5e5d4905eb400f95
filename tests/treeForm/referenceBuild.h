/*
 * Gives the builder tests an expected result: the constructor copies the rows into a list, rtr
 * runs passes of pRetr over that list, and pRetr parses a row's id and parent, labels the row and
 * asks the target tree to insert it. Two public members carry state across passes: ppp, which any
 * deferred row sets, and itemname, which gains one entry per attempted row. earliestLabel and
 * rowsLeft read that state once rtr has run.
 */
#pragma once
// The build as plain repeated passes, written independently of the program's builder: each pass
// walks the stored rows from first to last, every 5-column row records its label and tries its
// insertion; placed rows leave the store. Passes repeat while one deferred a row and placed one.

#include "treeForm/rowStore.h"
#include "treeForm/treeBuilder.h"

#include <QString>
#include <QStringList>
#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace treeFormTest {

class referenceBuild {
public:
    referenceBuild(treeFormCore::itemTarget& tree, const treeFormCore::rowStore& rows)
        : tree_(tree), rows_(rows.begin(), rows.end()) {}

    void rtr(int mode) {
        for (;;) {
            bool placedAny = false;
            for (auto it = rows_.begin(); it != rows_.end();) {
                // Taken before pRetr, which may erase the current row; the row it erases is the
                // first match of the placed one, so it is never this successor.
                auto successor = std::next(it);
                placedAny |= pRetr(mode, *it);
                it = successor;
            }
            // With rows "2 under 1" then "1 under 0", pass one defers 2 and places 1, so a second
            // pass runs, places 2, defers nothing and ends the loop.
            if (ppp == 0 || !placedAny)
                break;
            ppp = 0;
        }
        ppp = 0;
    }

    std::optional<QString> earliestLabel(const QString& idText) const {
        for (const auto& [id, label] : itemname)
            if (id == idText)
                return label;
        return std::nullopt;
    }

    treeFormCore::rowStore rowsLeft() const { return {rows_.begin(), rows_.end()}; }

    int ppp = 0;
    std::vector<std::pair<QString, QString>> itemname;

private:
    static std::optional<std::uint32_t> number(QString text) {
        if (text.isEmpty())
            return std::nullopt;
        for (QChar c : text)
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
        // Keeps at least one digit: "007" becomes "7" and "000" becomes "0"; after that, more than
        // ten digits or a value above 4294967295 fails.
        while (text.size() > 1 && text.startsWith(u'0'))
            text.remove(0, 1);
        bool ok = false;
        const qulonglong n = text.toULongLong(&ok);
        if (!ok || text.size() > 10 || n > 0xFFFFFFFFull)
            return std::nullopt;
        return static_cast<std::uint32_t>(n);
    }

    static treeFormCore::nodeLabel label(const QString& idText, const QString& kind) {
        if (kind == QStringLiteral("\\seq")) {
            QString digits = idText;
            // Every zero goes, not only leading ones: id text "105" gives "├ 15".
            digits.replace(QStringLiteral("0"), QString());
            return {QStringLiteral("├ ") + digits, true};
        }
        const std::pair<const char16_t*, const char16_t*> keywords[] = {
            {u"\\neg", u"¬"}, {u"\\lor", u"˅"}, {u"\\land", u"˄"}};
        for (const auto& [word, sign] : keywords)
            if (kind == QString::fromUtf16(word))
                return {QString::fromUtf16(sign), true};
        return {kind, false};
    }

    bool pRetr(int mode, const QStringList& row) {
        if (mode != 1 || row.size() != 5) {
            ppp = 1;
            return false;
        }
        const treeFormCore::nodeLabel l = label(row[1], row[4]);
        // Recorded under the id text as written and before parsing, so a row that then fails still
        // leaves its label.
        itemname.emplace_back(row[1], l.text);
        const auto id = number(row[1]);
        const auto parent = number(row[3]);
        if (!id || !parent || !tree_.tryInsertItem(*id, *parent, l)) {
            ppp = 1;
            return false;
        }
        const QStringList placed = row; // the row itself may be the one removed
        // Erases the first 5-column row equal in columns 1 to 4, which may be an earlier deferred
        // copy rather than the row just placed.
        for (auto it = rows_.begin(); it != rows_.end(); ++it)
            if (it->size() == 5 && (*it)[1] == placed[1] && (*it)[2] == placed[2] &&
                (*it)[3] == placed[3] && (*it)[4] == placed[4]) {
                rows_.erase(it);
                break;
            }
        return true;
    }

    treeFormCore::itemTarget& tree_;
    std::list<QStringList> rows_;
};

} // namespace treeFormTest
