#pragma once
// The labels given to tree items, kept for putting them back when an item is expanded.
//
// Every insertion attempt records (id text, label), but readers only ever ask for the earliest
// label of an id text. So only that one is kept: the store grows with the number of distinct id
// texts, not with the number of attempts or builds.
//
// Nearly every id text is a number written plainly (decimal digits, no leading zero), and two
// such texts are equal exactly when their numbers are: those are kept under the number, which
// is cheaper to hash and to hold than the text. Any other id text is kept under the text itself.

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

namespace treeFormCore {

class labelStore {
public:
    // Records a label for an id text; a text recorded before keeps its first label.
    void add(const QString& idText, const QString& label) {
        if (const auto n = plainNumber(idText)) {
            if (byNumber_.find(*n) == byNumber_.end())
                byNumber_.insert(*n, label);
        } else if (!byText_.contains(idText)) {
            byText_.insert(idText, label);
        }
    }
    // The earliest label recorded for exactly this id text.
    std::optional<QString> earliest(const QString& idText) const {
        if (const auto n = plainNumber(idText)) {
            const auto it = byNumber_.constFind(*n);
            if (it != byNumber_.constEnd())
                return *it;
            return std::nullopt;
        }
        const auto it = byText_.constFind(idText);
        if (it == byText_.constEnd())
            return std::nullopt;
        return *it;
    }
    qsizetype idTextCount() const { return byNumber_.size() + byText_.size(); }
    // Room for this many more id texts.
    void reserveFor(qsizetype more) { byNumber_.reserve(byNumber_.size() + more); }

private:
    // The number of a text that QString::number would write for it, else none.
    static std::optional<std::uint32_t> plainNumber(const QString& text) {
        const qsizetype n = text.size();
        if (n == 0 || n > 10 || (n > 1 && text[0] == u'0'))
            return std::nullopt;
        std::uint64_t value = 0;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
        return std::uint32_t(value);
    }

    QHash<std::uint32_t, QString> byNumber_;
    QHash<QString, QString> byText_;
};

} // namespace treeFormCore
