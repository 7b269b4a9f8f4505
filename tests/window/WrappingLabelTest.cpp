#include "WindowFixture.h"
#include "window/WrappingLabel.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace vantora {
namespace {

const QChar ellipsis(0x2026);

TEST(WrappingLabel, TextBeyondTheLineLimitEndsWithAnEllipsis) {
    testing::ensureApplication();
    const QString words = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    struct Case {
        const char* what;
        int maxLines;
        double width;  // a share of the whole text's width on one line
        int heightInLines;
        int lines;
        bool cut;
    };
    const Case cases[] = {
        {"fits on one line", 3, 1.2, 3, 1, false},
        {"wraps within the limit", 3, 0.6, 3, 2, false},
        {"cut at the line limit", 2, 0.3, 3, 2, true},
        {"cut at the height", 3, 0.3, 1, 1, true},
        {"one line allowed", 1, 0.5, 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WrappingLabel label(c.maxLines);
        label.setText(words);
        const QFontMetricsF metrics(label.font());
        label.resize(static_cast<int>(metrics.horizontalAdvance(words) * c.width),
                     static_cast<int>(metrics.lineSpacing() * c.heightInLines));
        const QStringList lines = label.shownLines();
        ASSERT_EQ(lines.size(), c.lines) << lines.join('|').toStdString();
        EXPECT_EQ(lines.last().endsWith(ellipsis), c.cut) << lines.join('|').toStdString();
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), label.width() + 1) << line.toStdString();
        if (!c.cut) {
            EXPECT_EQ(lines.join(' '), words);
        }
        EXPECT_EQ(label.text(), words);
    }
}

}  // namespace
}  // namespace vantora
