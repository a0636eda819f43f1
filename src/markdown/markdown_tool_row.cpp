/*
 * Creates one button per markdown command from a table of faces and lays the buttons out by hand
 * in equal cells. A tap runs the button's closure, which passes its command to the row's single
 * callback. The row ties its height to its width: it reports this to layouts through
 * heightForWidth and enforces it in resizeEvent.
 */
#include "markdown/markdown_tool_row.h"

#include "overlays/local_png.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <array>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// One more than the number of commands, which is what leaves the last cell blank. It has to stay
// at least as large as that number, or the last buttons would lie outside the row.
constexpr int kCells = 18;

struct Face {
    const char* name;
    const char* icon; // null: a heading face
};

// Indexed by the value of MarkdownType, so the entries must follow the enum's order. A new command
// needs its entry at the same position; a missing one at the end would leave a null name and icon.
constexpr std::array<Face, kMarkdownTypeCount> kFaces = {{
    {"bold_button", "ov_md_bold"},
    {"italic_button", "ov_md_italic"},
    {"strikethrough_button", "ov_md_strike"},
    {"link_button", "ov_md_link"},
    {"title1_button", nullptr},
    {"title2_button", nullptr},
    {"title3_button", nullptr},
    {"title4_button", nullptr},
    {"title5_button", nullptr},
    {"title6_button", nullptr},
    {"listnum_button", "ov_md_listnum"},
    {"list_button", "ov_md_list"},
    {"code_button", "ov_md_code"},
    {"quote_button", "ov_md_quote"},
    {"separator_button", "ov_md_separator"},
    {"image_button", "ov_md_image"},
    {"video_button", "ov_md_video"},
}};

// A heading button shows "H1" to "H6" where the others show their icon.
QLabel* headingFace(MarkdownType type) {
    // Counts from title1, so title1 gives 1 and title6 gives 6; it holds only while those values
    // stay consecutive.
    const int level = int(type) - int(MarkdownType::title1) + 1;
    auto* label = new QLabel(QStringLiteral("H") + QString::number(level));
    label->setTextFormat(Qt::PlainText);
    // The heading faces keep their size whatever the window's scale.
    QFont font = StyleTheme::font_black_31_14->font();
    // A plain pixel size, not passed through w, which is what keeps it unscaled.
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(StyleTheme::black51Color));
    label->setPalette(palette);
    return label;
}

TapBox* commandButton(MarkdownType type, std::function<void()> tap) {
    const Face& face = kFaces[size_t(type)];
    auto* button = new TapBox(std::move(tap));
    button->setObjectName(QString::fromLatin1(face.name));
    button->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* inner;
    if (face.icon) {
        inner = new LocalPNG(QString::fromLatin1(face.icon), w(18), w(18));
        inner->setFixedSize(wi(18), wi(18));
    } else {
        inner = headingFace(type);
    }
    // The face lets mouse events through, so a tap on the icon or label reaches the button and not
    // the child.
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(inner, 0, Qt::AlignCenter);
    return button;
}

} // namespace

MarkdownToolRow::MarkdownToolRow(std::function<void(MarkdownType)> onCommand, QWidget* parent)
    : QWidget(parent) {
    // The fixed vertical policy keeps a layout from stretching the row, and the height-for-width
    // flag makes it ask heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (int i = 0; i < kMarkdownTypeCount; ++i) {
        const auto type = MarkdownType(i);
        // Every button holds its own copy of the callback together with its command.
        QWidget* cell = commandButton(type, [onCommand, type] { onCommand(type); });
        // The row owns the buttons as their parent; `m_cells` only records them in enum order for
        // the layout.
        cell->setParent(this);
        m_cells.push_back(cell);
    }
}

QString MarkdownToolRow::buttonName(MarkdownType type) {
    return QString::fromLatin1(kFaces[size_t(type)].name);
}

int MarkdownToolRow::heightForWidth(int width) const {
    // At least 1, so a row narrower than 18 pixels does not get a height of zero.
    return std::max(1, width / kCells);
}

QSize MarkdownToolRow::sizeHint() const {
    return {kCells * wi(30), wi(30)};
}

void MarkdownToolRow::resizeEvent(QResizeEvent*) {
    // Square cells: the row is as high as one cell is wide.
    const int side = std::max(1, width() / kCells);
    // Setting the height can cause another resize event, so it is done only when the side has
    // changed; the next pass then finds both limits equal and goes straight to placing the cells.
    if (minimumHeight() != side || maximumHeight() != side)
        setFixedHeight(side);
    // A fractional cell width spreads the remainder of the division. At 545 pixels a cell is about
    // 30.28 wide: the first three buttons are 30 wide, and the fourth runs from 90 to 121 and is
    // 31. Taking each width as the difference of two rounded edges leaves no gap or overlap
    // between neighbours.
    const double cell = double(width()) / kCells;
    for (int i = 0; i < int(m_cells.size()); ++i)
        m_cells[size_t(i)]->setGeometry(int(i * cell), 0, int((i + 1) * cell) - int(i * cell),
                                        height());
}
