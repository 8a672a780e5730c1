#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;

// The three window skins: 0 dark, 1 light (the first one a user sees), 2 jade.
inline constexpr int kSkinCount = 3;
inline constexpr int kDefaultSkin = 1;

// The skin after `skin` in the cycle 0, 1, 2, 0 ...; a number outside it goes to 0.
int nextSkin(int skin);
// The style sheet of a skin; a number outside 0..2 looks like the default skin.
QString skinStyleSheet(int skin);

// The skin in force. Every window of the program takes it, also those shown later (the login
// and account windows), because it is set on the whole application. The number itself is kept
// as given, so an unknown number read from the settings is saved back unchanged.
class Skins final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Skins)

public:
    // Puts a style sheet into effect; the default sets it on the application.
    using Apply = std::function<void(const QString& styleSheet)>;

    // `N28` ("ChangeSkin") may be nullptr. The default skin is put into effect at once.
    explicit Skins(QAction* N28, QObject* parent = nullptr, Apply apply = {});
    ~Skins() override;

    int index() const { return m_index; }
    void setIndex(int skin);
    void switchSkin() { setIndex(nextSkin(m_index)); }

signals:
    void changed(int skin);

private:
    Apply m_apply;
    int m_index = kDefaultSkin;
};
