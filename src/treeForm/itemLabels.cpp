#include "itemLabels.h"

namespace treeFormCore {

void itemLabels::onExpand(platform::treeViewControl* /*source*/, itemId id, bool expandedNow) {
    const std::optional<QString> text = itemStatusName(id, expandedNow);
    if (!text)
        return;
    platform::treeViewControl::item item = treeview_.getItem(id);
    item.text = *text;
    treeview_.setItem(id, item);
}

std::optional<QString> itemLabels::itemStatusName(itemId id, bool expandedNow) const {
    if (expandedNow)
        return itemname_.earliest(QString::number(id));
    // The subtree text read in place: what treeStrNew gives for getPart's copy and no string.
    return subtreeText(treeview_.readPart(id));
}

QString itemLabels::initTreeStr(const QString& label, const QString& joinedChildren) {
    if (joinedChildren.isEmpty())
        return label;
    return label + u'(' + joinedChildren + u')';
}

QStringList itemLabels::treeListStringList(const std::vector<tree>& subtrees) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(subtrees.size()));
    for (const tree& t : subtrees)
        texts.append(treeStrNew(t, QString()));
    return texts;
}

namespace {

// A subtree as tree records.
struct recordSource {
    using node = const itemLabels::tree*;
    const QString& text(node n) const { return n->text; }
    std::size_t childCount(node n) const { return n->children.size(); }
    node child(node n, std::size_t i) const { return &n->children[i]; }
};

// A subtree read in place from the tree view.
struct partSource {
    using node = platform::treeViewControl::part::node;
    const platform::treeViewControl::part& part;
    const QString& text(node n) const { return part.text(n); }
    std::size_t childCount(node n) const { return part.children(n).size(); }
    node child(node n, std::size_t i) const { return part.children(n)[i]; }
};

// Whether the children of a node join to the empty text: no children, or one child whose own
// text is empty, and so on down.
template <class source> bool childrenFoldToNothing(const source& s, typename source::node p) {
    for (;;) {
        const std::size_t n = s.childCount(p);
        if (n == 0)
            return true;
        if (n != 1 || !s.text(s.child(p, 0)).isEmpty())
            return false;
        p = s.child(p, 0);
    }
}

// The same text as initTreeStr(text, treeListStringList(children).join(",")) at every node,
// written out in one walk with an explicit stack. done(node, text, from, to) is told where each
// node's own text lies as soon as it is written.
template <class source, class listener>
QString writeSubtree(const source& s, typename source::node top, const listener& done) {
    using node = typename source::node;
    QString out;
    struct open {
        node at;
        qsizetype from;
        std::size_t next;
    };
    std::vector<open> stack;
    // A node whose children fold to nothing shows its text alone; the answer for a lone child
    // with an empty text is its parent's, so each node is looked at a bounded number of times.
    auto enter = [&](node n, std::optional<bool> foldsToNothing) {
        const qsizetype from = out.size();
        out += s.text(n);
        if (foldsToNothing.value_or(childrenFoldToNothing(s, n))) {
            done(n, out, from, out.size());
            return;
        }
        out += u'(';
        stack.push_back({n, from, 0});
    };
    enter(top, std::nullopt);
    while (!stack.empty()) {
        open& last = stack.back();
        const std::size_t count = s.childCount(last.at);
        if (last.next == count) {
            out += u')';
            done(last.at, out, last.from, out.size());
            stack.pop_back();
            continue;
        }
        if (last.next > 0)
            out += u',';
        const node child = s.child(last.at, last.next++);
        const bool loneEmpty = count == 1 && s.text(child).isEmpty();
        enter(child, loneEmpty ? std::optional<bool>(false) : std::nullopt);
    }
    return out;
}

} // namespace

QString itemLabels::treeStrNew(const tree& subtree, const QString& given) {
    if (!given.isEmpty() && given.front() == u'[')
        return given;
    return subtreeText(subtree);
}

QString itemLabels::subtreeText(const tree& subtree, const spanListener& done) {
    return writeSubtree(recordSource{}, &subtree,
                        [&](const tree* node, const QString& text, qsizetype from, qsizetype to) {
                            if (done)
                                done(*node, text, from, to);
                        });
}

QString itemLabels::subtreeText(const platform::treeViewControl::part& subtree) {
    return writeSubtree(partSource{subtree}, subtree.top(),
                        [](partSource::node, const QString&, qsizetype, qsizetype) {});
}

} // namespace treeFormCore
