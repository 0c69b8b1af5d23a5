/*
 * Shows the bank calendar's days in a filtered grid and lets a read-write user change the status
 * of one day or of every listed day. Listing, editing and printing all meet in AfficherJours: it
 * asks the data module for all days into tous_, keeps the matching ones in liste_ and fills one
 * grid row per entry, so a grid row is also an index into liste_. Modifier and Groupe hand their
 * change to the data module, show the message it returns, if any, and list again. Imprimer builds
 * its report from liste_ and the two dates.
 */
#include "ledrin/direct_debits/ui/calendar_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ledrin/direct_debits/calendar/calendar_report.h"
#include "platform/report/ui/preview_dialog.h"

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

namespace qor::ledrin::direct_debits::ui {

using calendar::TObjetDayCal;

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TfrmDetailCalendrierBDF::TfrmDetailCalendrierBDF(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Modification du calendrier"));
    auto* l = new QVBoxLayout(this);
    dtDate = new QDateEdit(this);
    dtDate->setDisplayFormat(QStringLiteral("dddd d MMMM yyyy"));
    // The date only tells which day is being changed; the status is the one thing the user can
    // edit here.
    dtDate->setEnabled(false);
    l->addWidget(dtDate);
    auto* groupe = new QHBoxLayout;
    groupe->addWidget(new QLabel(QStringLiteral("Statut"), this));
    rgStatut = new QButtonGroup(this);
    int i = 0;
    // The button ids follow this order: 0 for Ouvré, 1 for Fermé, 2 for Inconnu. Afficher and
    // Statut convert them straight from and to TObjetDayCal::Statut, so the order has to match the
    // values of that enum.
    for (const char* t : {"Ouvré", "Fermé", "Inconnu"}) {
        auto* b = new QRadioButton(L(t), this);
        rgStatut->addButton(b, i++);
        groupe->addWidget(b);
    }
    l->addLayout(groupe);
    l->addLayout(PiedOKAnnulerAide(this).ligne);
}

void TfrmDetailCalendrierBDF::Afficher(const TObjetDayCal& jour) {
    dtDate->setDate(jour.Date());
    // The status doubles as the button id and must be one of the three given in the constructor,
    // since button() returns null for any other id.
    rgStatut->button(jour.GetStatut())->setChecked(true);
}

TObjetDayCal::Statut TfrmDetailCalendrierBDF::Statut() const {
    // checkedId() is -1 when no button is checked; max turns that into 0, the status of the first
    // button.
    return static_cast<TObjetDayCal::Statut>(std::max(0, rgStatut->checkedId()));
}

TfrmVisuCalendrierBDF::TfrmVisuCalendrierBDF(TdmMain& dm, TFormMode mode, QWidget* parent)
    : QDialog(parent), main_(dm), dm_(dm, CurrentSessionContext()), mode_(mode) {
    setWindowTitle(QStringLiteral("Calendrier Banque de France"));
    auto* l = new QVBoxLayout(this);
    auto* filtres = new QGridLayout;
    cbJour = new QComboBox(this);
    // Index 0 means no filter. The other entries are compared by their text with JourSemaine(), so
    // their spelling must stay equal to what a day returns.
    for (const char* t : {"Tout", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"}) cbJour->addItem(L(t));
    cbStatut = new QComboBox(this);
    // Same rule as for the weekdays: these texts are compared with LibelleStatut(), not converted
    // to the enum.
    for (const char* t : {"Tout", "Ouvré", "Fermé", "Inconnu"}) cbStatut->addItem(L(t));
    dtDebut = new QDateEdit(this);
    dtFin = new QDateEdit(this);
    for (QDateEdit* d : {dtDebut, dtFin}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    filtres->addWidget(new QLabel(QStringLiteral("Jour"), this), 0, 0);
    filtres->addWidget(cbJour, 0, 1);
    filtres->addWidget(new QLabel(QStringLiteral("Statut"), this), 0, 2);
    filtres->addWidget(cbStatut, 0, 3);
    filtres->addWidget(new QLabel(L("Du"), this), 1, 0);
    filtres->addWidget(dtDebut, 1, 1);
    filtres->addWidget(new QLabel(QStringLiteral("au"), this), 1, 2);
    filtres->addWidget(dtFin, 1, 3);
    l->addLayout(filtres);
    sgCalendrier = new QTableWidget(this);
    sgCalendrier->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCalendrier->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->addWidget(sgCalendrier);
    auto* b = new QHBoxLayout;
    btModifier = new QPushButton(QStringLiteral("&Modifier..."), this);
    btOuvre = new QPushButton(L("Tout &Ouvré"), this);
    btFerme = new QPushButton(L("Tout &Fermé"), this);
    btInconnu = new QPushButton(QStringLiteral("Tout &Inconnu"), this);
    btImprimer = new QPushButton(QStringLiteral("Im&primer..."), this);
    for (QPushButton* x : {btModifier, btOuvre, btFerme, btInconnu, btImprimer}) b->addWidget(x);
    ActionImprimer = new QAction(QStringLiteral("Im&primer..."), this);
    ActionImprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // With this policy the grid's context menu is made of its own actions, so adding
    // ActionImprimer gives it both the menu entry and the Ctrl+P shortcut.
    sgCalendrier->setContextMenuPolicy(Qt::ActionsContextMenu);
    sgCalendrier->addAction(ActionImprimer);
    l->addLayout(b);
    // Without write access this button disappears, while the three group buttons stay visible and
    // are disabled by actions().
    btModifier->setVisible(mode_ == fmReadWrite);

    QDate premier, dernier;
    bool lu = true;
    try {
        dm_.InitListeOfDay(tous_);
        premier = dm_.SelectMINDate();
        dernier = dm_.SelectMAXDate();
    } catch (const std::exception& e) {
        // The window opens on an empty calendar.
        main_.Log('W', L("LEDRIN : Echec la création du calendrier BDF [") + QString::fromUtf8(e.what()) + L("]."),
                  QStringLiteral("TfrmVisuCalendrierBDF.Create"));
        lu = false;
    }
    {
        const QSignalBlocker a(dtDebut), c(dtFin);
        dtDebut->setDateRange(premier, dernier);
        dtFin->setDateRange(premier, dernier);
        // The period starts today, moved into the calendar's range if need be: with a last day of
        // 31 December 2024 and a current date of 5 March 2025, it starts on 31 December 2024.
        dtDebut->setDate(std::clamp(QDate::currentDate(), premier, dernier));
        dtFin->setDate(dernier);
    }
    connect(cbJour, &QComboBox::currentIndexChanged, this, guarded([this](int) { AfficherJours(); }));
    connect(cbStatut, &QComboBox::currentIndexChanged, this, guarded([this](int) { AfficherJours(); }));
    connect(dtDebut, &QDateEdit::dateChanged, this, guarded([this](QDate) {
                // A start later than the end only warns and leaves the grid as it was. Equal dates
                // pass and list that single day.
                if (dtFin->date() >= dtDebut->date()) AfficherJours();
                else MessageDlgQOR(L("La date de début doit être antérieur à la date de fin !"), mtWarning, mbOKOnly, 0);
            }));
    connect(dtFin, &QDateEdit::dateChanged, this, guarded([this](QDate) {
                if (dtFin->date() >= dtDebut->date()) AfficherJours();
                else MessageDlgQOR(L("La date de fin doit être supérieure à la date de début !"), mtWarning, mbOKOnly, 0);
            }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { Modifier(); }));
    connect(sgCalendrier, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) { Modifier(); }));
    connect(btOuvre, &QPushButton::clicked, this, guarded([this] { Groupe(TObjetDayCal::Ouvre); }));
    connect(btFerme, &QPushButton::clicked, this, guarded([this] { Groupe(TObjetDayCal::Ferme); }));
    connect(btInconnu, &QPushButton::clicked, this, guarded([this] { Groupe(TObjetDayCal::Inconnu); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    // After a failed read the listing is skipped, as AfficherJours would begin with the same
    // InitListeOfDay call.
    if (lu) AfficherJours();
}

void TfrmVisuCalendrierBDF::AfficherJours() {
    // The days are asked for again at each call and filtered in memory, so a day whose new status
    // no longer fits the status filter leaves the list.
    dm_.InitListeOfDay(tous_);
    liste_.clear();
    for (const TObjetDayCal& j : tous_) {
        // Both ends of the period are included.
        if (j.Date() < dtDebut->date() || j.Date() > dtFin->date()) continue;
        if (cbJour->currentIndex() > 0 && j.JourSemaine() != cbJour->currentText()) continue;
        if (cbStatut->currentIndex() > 0 && j.LibelleStatut() != cbStatut->currentText()) continue;
        liste_.push_back(j);
    }
    const QSignalBlocker bloque(sgCalendrier);
    sgCalendrier->clear();
    sgCalendrier->setColumnCount(4);
    sgCalendrier->setHorizontalHeaderLabels({QStringLiteral("Jour"), QStringLiteral("mois"), L("Année"), QStringLiteral("Statut")});
    // One row is kept even when nothing matches. Row 0 is then current while liste_ is empty,
    // which is why actions() and Modifier check liste_ and not the row alone.
    sgCalendrier->setRowCount(std::max<int>(1, static_cast<int>(liste_.size())));
    for (std::size_t i = 0; i < liste_.size(); ++i) {
        const auto& j = liste_[i];
        const int r = static_cast<int>(i);
        sgCalendrier->setItem(r, 0, new QTableWidgetItem(j.JourSemaine() + QLatin1Char(' ') + QString::number(j.JourMois())));
        sgCalendrier->setItem(r, 1, new QTableWidgetItem(j.Mois()));
        sgCalendrier->setItem(r, 2, new QTableWidgetItem(QString::number(j.Annee())));
        sgCalendrier->setItem(r, 3, new QTableWidgetItem(j.LibelleStatut()));
    }
    sgCalendrier->setCurrentCell(0, 0);
    actions();
}

// Runs at the end of each listing. Changes need read-write mode and a listed day; printing needs
// only a listed day, whatever the mode.
void TfrmVisuCalendrierBDF::actions() {
    const bool jour = !liste_.empty() && sgCalendrier->currentRow() >= 0;
    const bool rw = mode_ == fmReadWrite;
    btModifier->setEnabled(rw && jour);
    for (QPushButton* x : {btOuvre, btFerme, btInconnu}) x->setEnabled(rw && jour);
    btImprimer->setEnabled(!liste_.empty());
    ActionImprimer->setEnabled(!liste_.empty());
}

void TfrmVisuCalendrierBDF::Modifier() {
    const int r = sgCalendrier->currentRow();
    // A double click on the grid comes here in any mode, even on the blank row of an empty list,
    // so the disabled button is not enough to keep those cases out.
    if (mode_ != fmReadWrite || r < 0 || r >= static_cast<int>(liste_.size())) return;
    TfrmDetailCalendrierBDF d(this);
    // The change is made on a copy: the grid takes its statuses from the next listing, not from
    // this object, so what it shows comes from the data module.
    TObjetDayCal jour = liste_[static_cast<std::size_t>(r)];
    d.Afficher(jour);
    if ((executeur ? executeur(d) : d.exec()) != QDialog::Accepted) return;
    jour.SetStatut(d.Statut());
    const QString message = dm_.UpdateDateCal(jour);
    if (!message.isEmpty()) MessageDlgQOR(message, mtWarning, mbOKOnly, 0);
    AfficherJours();
}

// Applies to the whole of liste_, not to the highlighted row, so the filters set the scope: with
// Jour on "Samedi" and Statut on "Tout", "Tout Fermé" sends every Saturday of the listed period.
void TfrmVisuCalendrierBDF::Groupe(TObjetDayCal::Statut statut) {
    if (mode_ != fmReadWrite || liste_.empty()) return;
    if (MessageDlgQOR(L("Vous allez modifier le statut de votre sélection. Le statut actuel sera perdu. Confirmez-vous ?"),
                      mtWarning, mbYesNo, 0) != mrYes)
        return;
    const QString message = dm_.UpdateGroupeDateCal(liste_, statut);
    if (!message.isEmpty()) MessageDlgQOR(message, mtWarning, mbOKOnly, 0);
    AfficherJours();
}

void TfrmVisuCalendrierBDF::Imprimer() {
    if (liste_.empty()) return;
    // The days passed have been through the weekday and status filters too, although the period
    // handed to the report is just the two dates.
    auto r = calendar::CreerEtatCalendrier(TEntetePage::Courant(), dtDebut->date(), dtFin->date(), liste_);
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

}  // namespace qor::ledrin::direct_debits::ui
