// What the executable carries: the pictures at their sizes and colour depth, and the
// accelerator table agreeing with the shortcut texts of the menu.

#include "resources/menuResource.h"
#include "resources/resourceIdentifiers.h"

#include <QImage>
#include <QKeySequence>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// One carried picture: its resource path and the size it must have.
struct pictureCase {
    const char* path;
    int width, height;
};

class Picture : public testing::TestWithParam<pictureCase> {};

// Each fully transparent pixel counts as one shared colour, so at most 15 distinct opaque colours
// are allowed when any pixel is transparent.
TEST_P(Picture, HasItsSizeAndAtMostSixteenColours) {
    const QImage image(QString::fromLatin1(GetParam().path));
    ASSERT_FALSE(image.isNull()) << GetParam().path;
    EXPECT_EQ(image.size(), QSize(GetParam().width, GetParam().height));
    QSet<QRgb> colours;
    bool transparent = false;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0) {
                transparent = true;
            } else {
                colours.insert(p);
                ++drawn;
            }
        }
    // The ceiling of 16 counts transparency as a colour of its own.
    EXPECT_LE(colours.size() + (transparent ? 1 : 0), 16);
    // Something is drawn, not a blank or a filled square.
    EXPECT_GT(drawn, image.width() * image.height() / 10);
    // An opaque picture must have more than one colour; a single colour would be a filled square.
    EXPECT_TRUE(transparent || colours.size() > 1);
}

INSTANTIATE_TEST_SUITE_P(
    Carried, Picture,
    testing::Values(
        pictureCase{":/bitmaps/10021.xpm", 16, 16}, pictureCase{":/bitmaps/10022.xpm", 20, 19},
        pictureCase{":/bitmaps/10023.xpm", 20, 19}, pictureCase{":/bitmaps/10024.xpm", 20, 19},
        pictureCase{":/bitmaps/10025.xpm", 20, 19}, pictureCase{":/bitmaps/10026.xpm", 20, 19},
        pictureCase{":/bitmaps/10027.xpm", 20, 19}, pictureCase{":/bitmaps/10028.xpm", 20, 19},
        pictureCase{":/bitmaps/10029.xpm", 20, 19}, pictureCase{":/bitmaps/10030.xpm", 20, 19},
        pictureCase{":/icons/9012.xpm", 32, 32}, pictureCase{":/icons/10018.xpm", 32, 32},
        pictureCase{":/icons/10019.xpm", 32, 32}, pictureCase{":/icons/10020.xpm", 32, 32}),
    [](const auto& info) {
        // The test name is the file's base name with "p" in front, so ":/bitmaps/10021.xpm"
        // becomes "p10021".
        return QString::fromLatin1(info.param.path)
            .section(u'/', -1)
            .section(u'.', 0, 0)
            .prepend(u'p')
            .toStdString();
    });

// The command items of a menu, depth first.
void commandItems(const std::vector<resources::menuItem>& items,
                  std::vector<const resources::menuItem*>& out) {
    // An item is pushed before its own sub-items, and every item's sub-items are searched,
    // whatever its kind.
    for (const auto& item : items) {
        if (item.itemKind == resources::menuItem::kind::command)
            out.push_back(&item);
        commandItems(item.items, out);
    }
}

TEST(Accelerators, MatchTheShortcutTextsOfTheMenu) {
    const auto* menu = resources::findMenu(resourceIdentifiers::taskMenu);
    const auto* table = resources::findAccelerators(resourceIdentifiers::taskAccelerators);
    ASSERT_TRUE(menu && table);
    // An unknown identifier must give a null menu rather than some default one.
    EXPECT_FALSE(resources::findMenu(4711));
    std::vector<const resources::menuItem*> items;
    commandItems(menu->bar, items);

    // Every menu item with a shortcut text has its key in the table, and nothing else has.
    int withShortcut = 0;
    for (const auto* item : items) {
        // Only the part after the first tab is taken as the shortcut, for example "Ctrl+O" from
        // "Open\tCtrl+O"; an item without a tab gives an empty string and is skipped.
        const QString shortcut = item->caption.section(u'\t', 1);
        if (shortcut.isEmpty())
            continue;
        ++withShortcut;
        // The menu writes "BkSp" for Backspace and "Ctrl-F1" with a dash.
        QString written = shortcut;
        // After both replacements "Ctrl-F1" reads "Ctrl+F1", which is the form
        // QKeySequence::fromString parses.
        written.replace(QStringLiteral("BkSp"), QStringLiteral("Backspace"));
        written.replace(u'-', u'+');
        const QKeySequence expected = QKeySequence::fromString(written);
        ASSERT_FALSE(expected.isEmpty()) << shortcut.toStdString();
        // Counts the table entries bound to this item's command; exactly one is allowed, and its
        // key must equal the shortcut text.
        int found = 0;
        for (const auto& entry : table->entries)
            if (entry.command == item->command) {
                ++found;
                EXPECT_EQ(QKeySequence(entry.key), expected) << shortcut.toStdString();
            }
        EXPECT_EQ(found, 1) << item->caption.toStdString();
    }
    // With ten items each matched to exactly one entry, a table of ten entries is what leaves no
    // key without a shortcut text in the menu.
    EXPECT_EQ(withShortcut, 10);
    EXPECT_EQ(table->entries.size(), 10u);
}

} // namespace
