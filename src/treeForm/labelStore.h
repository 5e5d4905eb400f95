#pragma once
// The labels given to tree items, kept for putting them back when an item is expanded.
//
// Every insertion attempt records (id text, label), but readers only ever ask for the earliest
// label of an id text. So only that one is kept: the store grows with the number of distinct id
// texts, not with the number of attempts or builds.

#include <QHash>
#include <QString>
#include <optional>

namespace treeFormCore {

class labelStore {
public:
    // Records a label for an id text; a text recorded before keeps its first label.
    void add(const QString& idText, const QString& label) {
        if (!labels_.contains(idText))
            labels_.insert(idText, label);
    }
    // The earliest label recorded for exactly this id text.
    std::optional<QString> earliest(const QString& idText) const {
        const auto it = labels_.constFind(idText);
        if (it == labels_.constEnd())
            return std::nullopt;
        return *it;
    }
    qsizetype idTextCount() const { return labels_.size(); }
    // Room for this many more id texts.
    void reserveFor(qsizetype more) { labels_.reserve(labels_.size() + more); }

private:
    QHash<QString, QString> labels_;
};

} // namespace treeFormCore
