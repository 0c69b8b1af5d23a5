/*
 * Shows, in a small modal window, the reminder and litigation steps recorded for one receivable,
 * each with its date. ShowCreateModal is the way in: it builds the window, whose constructor fills
 * the grid at once, and then runs it. A failed read therefore leaves the constructor as an
 * exception, and ShowCreateModal turns it into a message instead of a window.
 */
#include "ledrin/receivables/receivables/ui/reminders_history_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "ledrin/receivables/receivables/reminders_history.h"

namespace qor::ledrin::receivables {

namespace {
constexpr int kHelp = 10233;
}

TfrmRelanceContentieuxCreance::TfrmRelanceContentieuxCreance(TdmMain& dm, std::int64_t creanceId, QWidget* parent)
    : QDialog(parent, Qt::Tool), dm_(dm) {
    setObjectName(QStringLiteral("frmRelanceContentieuxCreance"));
    auto* l = new QVBoxLayout(this);
    DBGrid_VisuListe = new QTableWidget(this);
    DBGrid_VisuListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_VisuListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_VisuListe->setColumnCount(2);
    DBGrid_VisuListe->setHorizontalHeaderLabels({QStringLiteral("Etape"), QStringLiteral("Date")});
    DBGrid_VisuListe->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid_VisuListe->horizontalHeader()->setMinimumSectionSize(64);
    l->addWidget(DBGrid_VisuListe);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    auto* aide = BoutonGere<TBoutonAide>(this);
    boutons->addWidget(fermer);
    boutons->addWidget(aide);
    l->addLayout(boutons);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(aide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kHelp); }));
    // Comes last because the grid must exist by then. An exception from here abandons the
    // construction, and Qt's parent links free the widgets already created.
    RemplirGrille(creanceId);
}

void TfrmRelanceContentieuxCreance::RemplirGrille(std::int64_t creanceId) {
    try {
        // A fresh read: the letters edited on other workstations since are listed.
        dm_.RafraichirInstantane();
        const auto editions = TdmRelancesContentieux(dm_).RelanceContentieux(creanceId);
        // The rows must exist before setItem, which ignores cells outside the table. Without any
        // edition the count is 0 and the window opens with an empty grid.
        DBGrid_VisuListe->setRowCount(static_cast<int>(editions.size()));
        for (std::size_t i = 0; i < editions.size(); ++i) {
            DBGrid_VisuListe->setItem(static_cast<int>(i), 0, new QTableWidgetItem(editions[i].etape));
            DBGrid_VisuListe->setItem(static_cast<int>(i), 1,
                                      new QTableWidgetItem(editions[i].dateEdition.toString(QStringLiteral("dd/MM/yyyy"))));
        }
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("LEDR : Echec lors du remplissage de la grille.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TfrmRelanceContentieuxCreance.RemplirGrille"));
        // Passed on after logging so that the window does not open on a grid that could not be
        // filled.
        throw;
    }
}

void TfrmRelanceContentieuxCreance::ShowCreateModal(TdmMain& dm, const QString& caption, std::int64_t creanceId,
                                                    QWidget* parent) {
    try {
        // Built inside the try, since the constructor does the reading. A failed read is thus
        // logged twice, once by RemplirGrille with its own context and once below, but the user
        // sees a single message.
        TfrmRelanceContentieuxCreance f(dm, creanceId, parent);
        f.setWindowTitle(caption);
        f.exec();
    } catch (const std::exception& e) {
        dm.Log('W',
               QStringLiteral("LEDR : Echec à l'ouverture de la fenêtre ") + caption + QStringLiteral(".\r") +
                   QString::fromUtf8(e.what()),
               QStringLiteral("TfrmRelanceContentieuxCreance.ShowCreateModal"));
        MessageDlgQOR(dm.GetMessageTexte(316), mtError, mbOKOnly, 0);
    }
}

}  // namespace qor::ledrin::receivables
