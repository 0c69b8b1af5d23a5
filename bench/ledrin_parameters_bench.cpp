// The parameter dialogs' costs a user feels: one keystroke in an account combo of 5 000 accounts
// (the prefix search, the selection and its queued repetition) and one password check (the hash a
// login and the application parameters compute).
#include <QApplication>
#include <QComboBox>
#include <cstdio>

#include "bench/bench_support.h"
#include "framework/password.h"
#include "ledrin/parameters/ui/prefix_combo.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QComboBox combo;
    qor::ledrin::parameters::BrancherRecherchePrefixe(&combo);
    for (int i = 0; i < 5000; ++i)
        combo.addItem(QStringLiteral("%1 - Compte %2").arg(510000 + i).arg(i), QVariant::fromValue<qlonglong>(i));
    // The worst case: the text found last, then a text found nowhere.
    const double trouve = qor::bench::Meilleur([&] {
        qor::ledrin::parameters::AppliquerPrefixe(&combo, QStringLiteral("514999"));
        QApplication::processEvents();
    });
    const double absent = qor::bench::Meilleur([&] {
        qor::ledrin::parameters::AppliquerPrefixe(&combo, QStringLiteral("6"));
        QApplication::processEvents();
    });
    std::printf("prefix keystroke, 5000 items, last item: %.2f ms\n", trouve * 1000);
    std::printf("prefix keystroke, 5000 items, no item: %.2f ms\n", absent * 1000);

    const QString stocke = qor::HashPassword(QStringLiteral("Dix0Carac!"));
    const double verif = qor::bench::Meilleur([&] { (void)qor::CheckPassword(QStringLiteral("dix0carac!"), stocke); });
    std::printf("one password check: %.1f ms\n", verif * 1000);
    return 0;
}
