#include "ledrin/receivables/receivables/ui/reminders_history_window.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "ledrin/receivables/receivables/reminders_history.h"

namespace qor::ledrin::receivables {

TfrmRelanceContentieuxCreance::TfrmRelanceContentieuxCreance(TdmMain& dm, std::int64_t creanceId, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmRelanceContentieuxCreance"));
    auto* l = new QVBoxLayout(this);
    DBGrid_VisuListe = new QTableWidget(this);
    DBGrid_VisuListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_VisuListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_VisuListe->setColumnCount(2);
    DBGrid_VisuListe->setHorizontalHeaderLabels({QStringLiteral("Etape"), QStringLiteral("Date")});
    DBGrid_VisuListe->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    l->addWidget(DBGrid_VisuListe);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    l->addWidget(fermer);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    const auto editions = TdmRelancesContentieux(dm).RelanceContentieux(creanceId);
    DBGrid_VisuListe->setRowCount(static_cast<int>(editions.size()));
    for (std::size_t i = 0; i < editions.size(); ++i) {
        DBGrid_VisuListe->setItem(static_cast<int>(i), 0, new QTableWidgetItem(editions[i].etape));
        DBGrid_VisuListe->setItem(static_cast<int>(i), 1,
                                  new QTableWidgetItem(editions[i].dateEdition.toString(QStringLiteral("dd/MM/yyyy"))));
    }
}

void TfrmRelanceContentieuxCreance::ShowCreateModal(TdmMain& dm, const QString& caption, std::int64_t creanceId,
                                                    QWidget* parent) {
    TfrmRelanceContentieuxCreance f(dm, creanceId, parent);
    f.setWindowTitle(caption);
    f.exec();
}

}  // namespace qor::ledrin::receivables
