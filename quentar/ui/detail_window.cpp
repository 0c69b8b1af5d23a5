/*
 * Lists the components of one catalogue entry with a box each and writes every tick straight into
 * the component. A tick enters through cocher, which passes the wish to the component;
 * RafraichirEtats then copies the state of all components back into the rows, and the description
 * is rewritten. Row i of the list and composants_[i] must stay the same component, as the row
 * number is the sole link between them. While it lives, the window also stands in for the
 * catalogue's etablissementChoisi callback.
 */
#include "quentar/ui/detail_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor::quentar::ui {

TFormDetail::TFormDetail(QWidget* parent, catalogue::TAppliTarsk& entree) : QDialog(parent), entree_(entree) {
    setWindowTitle(entree_.nomLong);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(494, 356);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Liste des composants disponibles"), this));
    titre = new QLabel(QStringLiteral("Détail des composants de l'application ") + entree_.nomLong, this);
    QFont f = titre->font();
    f.setBold(true);
    titre->setFont(f);
    v->addWidget(titre);
    v->addWidget(new QLabel(QStringLiteral("Veuillez sélectionner ci-dessous les composants à installer"), this));
    v->addWidget(new QLabel(QStringLiteral("Certains composants sont obligatoires et ne peuvent donc être désélectionnés."), this));
    liste = new QListWidget(this);
    v->addWidget(liste, 1);
    v->addWidget(new QLabel(QStringLiteral("Description"), this));
    description = new QPlainTextEdit(this);
    description->setReadOnly(true);
    v->addWidget(description);
    panneauEtab = new QWidget(this);
    auto* he = new QHBoxLayout(panneauEtab);
    he->addWidget(new QLabel(QStringLiteral("Etablissement concerné par cette session :"), panneauEtab));
    lblEtab = new QLabel(panneauEtab);
    he->addWidget(lblEtab);
    panneauEtab->setVisible(false);
    v->addWidget(panneauEtab);
    retour = new QPushButton(QStringLiteral("&Retour"), this);
    v->addWidget(retour, 0, Qt::AlignRight);
    // reject merely closes the window: ticks already made are not undone, so its result says
    // nothing about the choices.
    connect(retour, &QPushButton::clicked, this, &QDialog::reject);  // Escape presses it too

    // Without a current detail the list stays empty and the window still opens.
    if (catalogue::TInstallDetail* d = entree_.DetailCourant())
        for (catalogue::TComposant* c : d->composants) {
            auto* item = new QListWidgetItem(c->NomAffiche(), liste);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            composants_.push_back(c);
        }
    RafraichirEtats();
    afficherDescription();
    connect(liste, &QListWidget::currentRowChanged, this, [this] { afficherDescription(); });
    // Connected after the rows are built, because setFlags in the loop above already emits
    // itemChanged.
    connect(liste, &QListWidget::itemChanged, this, &TFormDetail::cocher);

    // While the window is open, a code chosen because a component asks "{Code}" shows here too.
    auto& it = entree_.catalogue->interactions;
    // The lambda below captures this, so it must not outlive the window; the earlier callback is
    // kept here for the destructor to put back.
    rappelGarde_ = it.etablissementChoisi;
    it.etablissementChoisi = [this](const QString& code) {
        // Calling an empty std::function throws, hence the test.
        if (rappelGarde_) rappelGarde_(code);
        MontrerEtablissement(entree_.catalogue->Code());
        afficherDescription();
    };
}

// Writes through entree_, so the entry and its catalogue must outlive the window.
TFormDetail::~TFormDetail() { entree_.catalogue->interactions.etablissementChoisi = rappelGarde_; }

void TFormDetail::MontrerEtablissement(const QString& code) {
    lblEtab->setText(code);
    panneauEtab->setVisible(true);
}

void TFormDetail::RafraichirEtats() {
    // setCheckState and setFlags emit itemChanged; with this flag up cocher returns at once
    // instead of taking the refresh for user ticks and coming back here.
    remplissage_ = true;
    catalogue::DeselectionnerImpossibles(entree_);
    for (int i = 0; i < liste->count(); ++i) {
        catalogue::TComposant* c = composants_[std::size_t(i)];
        QListWidgetItem* item = liste->item(i);
        item->setCheckState(c->selectionne ? Qt::Checked : Qt::Unchecked);
        // Changes the enabled bit alone: a component that cannot be installed is greyed and
        // refuses clicks, yet keeps its visible box.
        item->setFlags(c->Installable() ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    }
    remplissage_ = false;
}

void TFormDetail::afficherDescription() {
    const int i = liste->currentRow();
    if (i < 0) {
        description->clear();
        return;
    }
    catalogue::TComposant* c = composants_[std::size_t(i)];
    c->Installable();  // its refusal text, as of now
    description->setPlainText(c->DescriptionDeveloppee() + QStringLiteral("\r\n\r\n") + c->refus);
}

void TFormDetail::cocher(QListWidgetItem* item) {
    if (remplissage_) return;
    const int i = liste->row(item);
    if (i < 0) return;
    // The box shows a wish; the refresh that follows reads selectionne back, so a tick the
    // component did not take disappears again.
    composants_[std::size_t(i)]->ChoisirEtat(item->checkState() == Qt::Checked ? 1 : 0);
    RafraichirEtats();
    afficherDescription();
}

}  // namespace qor::quentar::ui
