#include "ReasonViewer.h"

#include "ui_ReasonViewer.h"

#include "AppDir.h"
#include "Dialogs.h"
#include "JpegCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>

namespace {
// The picture area's size before the window was ever laid out: the client area less the text.
constexpr QSize kPictureArea(1002 - 204, 675);
} // namespace

ReasonViewer::ReasonViewer(QWidget* mainWindow)
    : QWidget(mainWindow), m_ui(std::make_unique<Ui::ReasonViewer>()), m_mainWindow(mainWindow) {
    m_ui->setupUi(this);
    // A window of its own even with a parent: on top, a caption without buttons.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(1002, 675);
    QFont f = m_ui->mmo1->font();
    f.setPixelSize(19);
    f.setBold(true);
    m_ui->mmo1->setFont(f);
}

ReasonViewer::~ReasonViewer() = default;

QLabel* ReasonViewer::img1() const {
    return m_ui->img1;
}

QPlainTextEdit* ReasonViewer::mmo1() const {
    return m_ui->mmo1;
}

QString ReasonViewer::missingPictureText() {
    return QStringLiteral("当前目录没有找到+#13+图片！");
}

void ReasonViewer::showReason(const QString& reason) {
    // An empty first line, then the reason.
    m_ui->mmo1->setPlainText(QStringLiteral("\nreason：") + reason);
}

void ReasonViewer::ShowTradePicture(const QString& tplj) {
    const QString full = AppDir() + QString(tplj).replace(u'\\', u'/');
    m_ui->img1->clear();
    if (tplj.isEmpty() || !QFileInfo(full).isFile()) {
        drawMissingPicture();
        return;
    }
    QString error;
    QImage picture = plot::loadJpeg(full, &error);
    if (picture.isNull()) {
        // Not a JPEG: any other format Qt reads.
        QImageReader reader(full);
        picture = reader.read();
        if (picture.isNull()) {
            ShowError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(full), error));
            return;
        }
    }
    m_ui->img1->setPixmap(QPixmap::fromImage(picture));
    setWindowTitle(QDir::toNativeSeparators(full));
}

void ReasonViewer::drawMissingPicture() {
    // The picture covers the area as laid out, also before the window was ever shown.
    layout()->activate();
    QSize size = m_ui->img1->size();
    if (size.isEmpty())
        size = kPictureArea;
    QPixmap canvas(size);
    canvas.fill(m_ui->img1->palette().color(QPalette::Window));
    {
        QPainter p(&canvas);
        QFont f = font();
        f.setPointSize(20);
        p.setFont(f);
        p.setPen(QColor(255, 0, 0));
        const QFontMetrics fm(f);
        p.drawText(QRect(QPoint(100, 100), fm.size(Qt::TextSingleLine, missingPictureText())),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, missingPictureText());
    }
    m_ui->img1->setPixmap(canvas);
}

void ReasonViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    QRect r = frameGeometry();
    if (m_mainWindow && m_mainWindow->isVisible())
        r.moveCenter(m_mainWindow->frameGeometry().center());
    else if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
}

void ReasonViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
