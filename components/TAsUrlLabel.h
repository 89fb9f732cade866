#pragma once

#include <QColor>
#include <QFont>
#include <QUrl>
#include <QWidget>

#include <functional>

enum class TTextLayout { tlTop, tlCenter, tlBottom };

// Transparent link label that opens its address with the system's default handler when clicked.
// Its normal font is the widget's own font (QWidget::setFont); the hover settings replace the
// normal ones while the pointer is over it.
class TAsUrlLabel : public QWidget
{
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl &)>;

    explicit TAsUrlLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString Url() const { return m_url; }
    void setUrl(const QString &url);
    QColor FontColor() const { return m_fontColor; }
    void setFontColor(QColor c);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment horizontal);
    TTextLayout Layout() const { return m_layout; }
    void setLayout(TTextLayout layout);

    QString HoverCaption() const { return m_hoverCaption; }
    void setHoverCaption(const QString &caption);
    QFont HoverFont() const { return m_hoverFont; }
    void setHoverFont(const QFont &font);
    QColor HoverFontColor() const { return m_hoverFontColor; }
    void setHoverFontColor(QColor c);
    Qt::Alignment HoverAlignment() const { return m_hoverAlignment; }
    void setHoverAlignment(Qt::Alignment horizontal);
    TTextLayout HoverLayout() const { return m_hoverLayout; }
    void setHoverLayout(TTextLayout layout);

    // True while the pointer is over the label and the hover settings are shown.
    bool Survol() const { return m_hovered; }

    // Replaces the way addresses are opened (tests put a double here); an empty function
    // restores the default, QDesktopServices::openUrl.
    static void setOpener(Opener opener);

    void paintLabel(QPainter &p, const QRect &r) const;

public slots:
    // What a left click does: the click event, then the address opened.
    void Click();

signals:
    void clicked();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void openUrl() const;

    QString m_caption;
    QString m_url;
    QColor m_fontColor = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    TTextLayout m_layout = TTextLayout::tlTop;
    QString m_hoverCaption;
    QFont m_hoverFont;
    QColor m_hoverFontColor = Qt::black;
    Qt::Alignment m_hoverAlignment = Qt::AlignLeft;
    TTextLayout m_hoverLayout = TTextLayout::tlTop;
    bool m_hovered = false;
    bool m_pressed = false;
};
