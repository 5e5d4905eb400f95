#include "treeBuilder.h"

#include "treeForm/unsignedId.h"

#include <QHash>
#include <functional>
#include <queue>
#include <vector>

namespace treeFormCore {

nodeLabel transName(const QString& idText, const QString& kind) {
    if (kind == QLatin1String("\\seq"))
        return {QStringLiteral("\u251C ") + QString(idText).remove(u'0'), true};
    if (kind == QLatin1String("\\neg"))
        return {QStringLiteral("\u00AC"), true};
    if (kind == QLatin1String("\\lor"))
        return {QStringLiteral("\u02C5"), true};
    if (kind == QLatin1String("\\land"))
        return {QStringLiteral("\u02C4"), true};
    return {kind, false};
}

bool treeBuilder::tryPlace(const QStringList& row, std::optional<std::uint32_t> id,
                           std::optional<std::uint32_t> parent) {
    const nodeLabel label = transName(row[1], row[4]);
    // Recorded before the attempt, so a refused row leaves its label as well.
    itemname_.add(row[1], label.text);
    return id && parent && tree_.tryInsertItem(*id, *parent, label);
}

namespace {
bool sameNode(const QStringList& a, const QStringList& b) {
    return b.size() == treeBuilder::columnCount && a[1] == b[1] && a[2] == b[2] && a[3] == b[3] &&
           a[4] == b[4];
}
} // namespace

void treeBuilder::pRetr(int mode, const QStringList& row) {
    if (mode != 1 || row.size() != columnCount ||
        !tryPlace(row, parseUnsigned32(row[1]), parseUnsigned32(row[3]))) {
        ppp_ = 1;
        return;
    }
    // The earliest stored row for the same node goes, which is this row unless an earlier one
    // differs from it only in the first column.
    for (qsizetype i = 0; i < rowdata_.size(); ++i)
        if (sameNode(row, rowdata_[i])) {
            rowdata_.removeAt(i);
            return;
        }
}

namespace {

constexpr qsizetype none = -1;

class fastBuild {
public:
    using attempt = std::function<bool(const QStringList&, std::optional<std::uint32_t>,
                                       std::optional<std::uint32_t>)>;

    fastBuild(const rowStore& rows, attempt tryPlace)
        : rows_(rows), tryPlace_(std::move(tryPlace)), n_(rows.size()), removed_(n_, false),
          id_(n_), parent_(n_), nextSameId_(n_, none), nextWaiting_(n_, none) {
        // Rows with the same node id, in store order, for finding the row a placement removes.
        firstOfId_.reserve(n_);
        waiting_.reserve(n_);
        for (qsizetype i = n_ - 1; i >= 0; --i) {
            if (rows[i].size() != treeBuilder::columnCount)
                continue;
            id_[i] = parseUnsigned32(rows[i][1]);
            parent_[i] = parseUnsigned32(rows[i][3]);
            if (!id_[i])
                continue;
            auto first = firstOfId_.find(*id_[i]);
            if (first != firstOfId_.end()) {
                nextSameId_[i] = *first;
                *first = i;
            } else {
                firstOfId_.insert(*id_[i], i);
            }
        }
    }

    void run() {
        // The first pass tries every row in store order.
        firstPass_ = true;
        for (qsizetype i = 0; i < n_; ++i)
            visit(i);
        firstPass_ = false;
        // Each later pass tries, in store order, only the rows whose parent appeared since
        // their last try; every other row would be refused again without any effect.
        while (!next_.empty()) {
            current_ = decltype(current_)(next_.begin(), next_.end());
            next_.clear();
            qsizetype last = none;
            while (!current_.empty()) {
                const qsizetype i = current_.top();
                current_.pop();
                if (i != last)
                    visit(i);
                last = i;
            }
        }
    }

    bool removed(qsizetype i) const { return removed_[i]; }

private:
    void visit(qsizetype i) {
        const QStringList& row = rows_[i];
        if (removed_[i] || row.size() != treeBuilder::columnCount)
            return;
        if (!tryPlace_(row, id_[i], parent_[i])) {
            if (id_[i] && parent_[i] && *parent_[i] != 0)
                wait(i, *parent_[i]);
            return;
        }
        removeEarliestSameNode(row, *id_[i]);
        wake(*id_[i], i);
    }

    // A placement removes the earliest stored row with equal columns 2 to 5: this row, or an
    // earlier one that differs only in column 1. Such rows share the id.
    void removeEarliestSameNode(const QStringList& row, std::uint32_t id) {
        for (qsizetype j = firstOfId_.value(id, none); j != none; j = nextSameId_[j])
            if (!removed_[j] && sameNode(row, rows_[j])) {
                removed_[j] = true;
                return;
            }
    }

    void wait(qsizetype i, std::uint32_t parent) {
        auto head = waiting_.find(parent);
        if (head == waiting_.end()) {
            waiting_.insert(parent, i);
        } else {
            nextWaiting_[i] = *head;
            *head = i;
        }
    }

    // The rows waiting for this parent: those after it come later in this pass, those before
    // it in the next one.
    void wake(std::uint32_t parent, qsizetype placedAt) {
        const auto head = waiting_.find(parent);
        if (head == waiting_.end())
            return;
        qsizetype w = *head;
        waiting_.erase(head);
        while (w != none) {
            const qsizetype following = std::exchange(nextWaiting_[w], none);
            if (!removed_[w]) {
                if (w < placedAt)
                    next_.push_back(w);
                else if (!firstPass_)
                    current_.push(w);
            }
            w = following;
        }
    }

    const rowStore& rows_;
    attempt tryPlace_;
    qsizetype n_;
    std::vector<bool> removed_;
    std::vector<std::optional<std::uint32_t>> id_, parent_;
    QHash<std::uint32_t, qsizetype> firstOfId_;
    std::vector<qsizetype> nextSameId_;
    QHash<std::uint32_t, qsizetype> waiting_; // parent id -> first waiting row
    std::vector<qsizetype> nextWaiting_;
    std::vector<qsizetype> next_;
    std::priority_queue<qsizetype, std::vector<qsizetype>, std::greater<>> current_;
    bool firstPass_ = true;
};

} // namespace

void treeBuilder::rtr(int mode) {
    if (mode == 1 && !rowdata_.isEmpty()) {
        itemname_.reserveFor(rowdata_.size());
        fastBuild build(rowdata_, [this](const QStringList& row, std::optional<std::uint32_t> id,
                                         std::optional<std::uint32_t> parent) {
            return tryPlace(row, id, parent);
        });
        struct keepUnplaced {
            rowStore& rows;
            const fastBuild& build;
            ~keepUnplaced() {
                rowStore kept;
                for (qsizetype i = 0; i < rows.size(); ++i)
                    if (!build.removed(i))
                        kept.append(std::move(rows[i]));
                rows = std::move(kept);
            }
        } compact{rowdata_, build};
        build.run();
    }
    // Every build ends after a pass that placed nothing new, with no pass pending.
    ppp_ = 0;
}

} // namespace treeFormCore
