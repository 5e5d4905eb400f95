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
    return treeStrNew(treeview_.getPart(id), QString());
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

// Whether the children of a node join to the empty text: no children, or one child whose own
// text is empty, and so on down.
bool childrenFoldToNothing(const itemLabels::tree& node) {
    const itemLabels::tree* p = &node;
    for (;;) {
        if (p->children.empty())
            return true;
        if (p->children.size() != 1 || !p->children.front().text.isEmpty())
            return false;
        p = &p->children.front();
    }
}

} // namespace

QString itemLabels::treeStrNew(const tree& subtree, const QString& given) {
    if (!given.isEmpty() && given.front() == u'[')
        return given;
    return subtreeText(subtree);
}

QString itemLabels::subtreeText(const tree& subtree, const spanListener& done) {
    // The same text as initTreeStr(text, treeListStringList(children).join(",")) at every
    // node, written out in one walk with an explicit stack.
    QString out;
    struct open {
        const tree* node;
        qsizetype from;
        std::size_t next;
    };
    std::vector<open> stack;
    // A node whose children fold to nothing shows its text alone; the answer for a lone child
    // with an empty text is its parent's, so each node is looked at a bounded number of times.
    auto enter = [&](const tree& node, std::optional<bool> foldsToNothing) {
        const qsizetype from = out.size();
        out += node.text;
        if (foldsToNothing.value_or(childrenFoldToNothing(node))) {
            if (done)
                done(node, out, from, out.size());
            return;
        }
        out += u'(';
        stack.push_back({&node, from, 0});
    };
    enter(subtree, std::nullopt);
    while (!stack.empty()) {
        open& top = stack.back();
        const auto& children = top.node->children;
        if (top.next == children.size()) {
            out += u')';
            if (done)
                done(*top.node, out, top.from, out.size());
            stack.pop_back();
            continue;
        }
        if (top.next > 0)
            out += u',';
        const tree& child = children[top.next++];
        const bool loneEmpty = children.size() == 1 && child.text.isEmpty();
        enter(child, loneEmpty ? std::optional<bool>(false) : std::nullopt);
    }
    return out;
}

} // namespace treeFormCore

#include "treeForm/treeForm.h"

void treeForm::onExpand(platform::treeViewControl* source, itemId id, bool expandedNow) {
    treeFormCore::itemLabels(*treeview_ctl, itemname).onExpand(source, id, expandedNow);
}

std::optional<QString> treeForm::itemStatusName(itemId id, bool expandedNow) const {
    return treeFormCore::itemLabels(*treeview_ctl, itemname).itemStatusName(id, expandedNow);
}

QString treeForm::treeStrNew(const tree& subtree, const QString& given) {
    return treeFormCore::itemLabels::treeStrNew(subtree, given);
}
