/*
 * Lists domains, activities, services and purchase procedures, and lets the user add, modify,
 * view, delete and print them. TfrmVisuReference holds the common path: a window supplies its
 * list, columns and action rules, and Rafraichir reopens the list and returns to the row in
 * idARetrouver_. The Saisir functions run the dialog and change the caller's values only on OK;
 * the writes go through the shared TdmReferences module. Modifying passes through visuModif, which
 * reads the element again before the dialog and maps each failure to a message. The static
 * creation methods also serve callers that have no list window.
 */
#include "pilvo/references/ui/reference_windows.h"

#include <QHeaderView>
#include <QLayout>
#include <QShowEvent>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/session.h"
#include "pilvo/references/reference_reports.h"
#include "pilvo/references/ui/reference_dialog.h"
#include "platform/db/db_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::references {

namespace {

QString guillemets(const QString& code) { return QStringLiteral("\"") + code + QStringLiteral("\""); }

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

bool confirmer(const QString& texte) { return MessageDlgQOR(texte, mtConfirmation, mbYesNo, 0) == mrYes; }

// Differs from confirmer by the warning icon only. In both, any answer other than Yes counts as a
// refusal.
bool questionner(const QString& texte) { return MessageDlgQOR(texte, mtWarning, mbYesNo, 0) == mrYes; }

// A creation other windows call on the fly: the base's refusal shows `existe` and gives false; in a
// transaction of the caller that transaction stays as it was, for the caller to end. A wait for
// another user or a lost connection is not a refusal of the code: it goes to the caller.
bool inserer(const std::function<void()>& ecrire, const QString& existe) {
    try {
        ecrire();
    } catch (const db::DbConflict&) {
        throw;
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError&) {
        avertir(existe);
        return false;
    } catch (const ELibelleExistant& e) {
        avertir(e.Message());
        return false;
    }
    return true;
}

// The messages of one family, each from the code it names.
struct Textes {
    std::function<QString(const QString&)> utilise, modifie, existe, modifieAutre;
};

// Modifier and Visualiser of one element: read it afresh with its use inside a transaction; a used
// element is only viewed; a changed one asks before the dialog shows its new values; the
// modification is written in the same transaction.
void visuModif(TdmReferences& dm, ModeSaisie mode, std::int64_t id, const QString& codeListe,
               const QString& libelleListe, const std::function<TReferenceLue()>& lire,
               const std::function<bool()>& utilise,
               const std::function<int(ModeSaisie, QString&, QString&)>& saisir,
               const std::function<void(const QString&, const QString&)>& modifier, const Textes& t,
               bool questionEnVisu) {
    // The list's code names the element in messages until the user has validated another one.
    const bool modification = mode == ModeSaisie::Modification;
    QString code = codeListe;
    try {
        // The dialog runs inside this function, so the transaction stays open while the user
        // types. Only the path that has called modifier returns true; a used element, a declined
        // question, a cancelled dialog and a plain view all return false.
        dm.EnTransaction([&] {
            const TReferenceLue lu = lire();
            if (utilise()) {
                // For a used element a modification stops at the warning and opens no dialog,
                // whereas a view opens the dialog on the values just read.
                if (modification) {
                    avertir(t.utilise(lu.code));
                } else {
                    QString c = lu.code, l = lu.libelle;
                    saisir(ModeSaisie::Visualisation, c, l);
                }
                return false;
            }
            // Compares the values just read with those of the list row. If the list shows "Achats"
            // and the base now holds "Achats 2", the user is asked first; declining ends the
            // operation. A view asks only when questionEnVisu is set.
            const bool change = lu.code != codeListe || lu.libelle != libelleListe;
            if (change && (modification || questionEnVisu) && !questionner(t.modifie(codeListe))) return false;
            // Copies, because the dialog function takes them by reference and replaces them on OK;
            // lu keeps what was read.
            QString c = lu.code, l = lu.libelle;
            if (saisir(mode, c, l) != mrOk || !modification) return false;
            // Set before the write so that a failure names the code just typed: renaming "AB" to
            // an existing "CD" reports that "CD" already exists.
            code = c;
            modifier(c, l);
            return true;
        });
    } catch (const EEnregistrementModifie&) {
        // Another user's change since the element was read: nothing written.
        avertir(t.modifieAutre(code));
    } catch (const db::DbDuplicateKey&) {
        avertir(t.existe(code));
    } catch (const EReferenceExistante&) {
        avertir(t.existe(code));
    } catch (const ELibelleExistant& e) {
        avertir(e.Message());
    } catch (const EReferenceUtilisee&) {
        avertir(t.utilise(code));
    } catch (const db::DbError&) {
        // A view has written nothing, so the message about a failed modification would not fit;
        // the error goes on to the caller.
        if (!modification) throw;
        avertir(t.modifieAutre(code));
    }
    (void)id;
}

}  // namespace

TEntetePage EntetePrint(TdmReferences& dm) {
    TEntetePage e = TEntetePage::Lire(dmMain()->MyConnection(), dm.Etablissement());
    // The year and the working date come from the session and replace whatever the header read
    // from the base holds.
    e.exercice = dm.Session().anneeExercice;
    e.dateTravail = dm.Session().dateTravail;
    return e;
}

// ---- entry functions ----

int SaisirDomaine(TdmReferences& dm, ModeSaisie mode, std::int64_t id, QString& code, QString& libelle) {
    // The values as received are kept for the check, which compares them with what is typed. The
    // check's lambda captures these locals by reference; that holds because the dialog is run and
    // destroyed within this function.
    const QString codeRecu = code, libelleRecu = libelle;
    TfrmDetailReference::Options o;
    o.suffixe = QStringLiteral("d'un domaine");
    o.aide = 115;
    o.controle = [&, mode, id](const QString& c, const QString& l, int) {
        return ControleDomaine(dm, mode, id, codeRecu, libelleRecu, c, l);
    };
    TfrmDetailReference d(o);
    d.Preparer(mode, code, libelle);
    const int r = d.exec();
    // Cancelling leaves the caller's code and label as they were. On OK they come back trimmed,
    // since Code() and Libelle() trim.
    if (r == mrOk) {
        code = d.Code();
        libelle = d.Libelle();
    }
    return r;
}

int SaisirActivite(TdmReferences& dm, ModeSaisie mode, std::int64_t id, bool subdivision, QString& libelle,
                   QString& code) {
    // Here the label comes before the code in the parameters, the reverse of SaisirDomaine and
    // SaisirService. Both are QString references, so arguments given in the wrong order would
    // still compile.
    const QString codeRecu = code;
    TfrmDetailReference::Options o;
    o.suffixe = QStringLiteral("d'une activité");
    o.aide = 117;
    o.longueurCode = 9;
    o.origine = true;
    // The origin digit alone, prefilled for a new activity, must not enable OK: at least two more
    // characters are needed.
    o.longueurMinCode = 3;
    o.controle = [&, mode, id, subdivision](const QString& c, const QString&, int origine) {
        return ControleActivite(dm, mode, id, subdivision, codeRecu, c, origine);
    };
    TfrmDetailReference d(o);
    d.Preparer(mode, code, libelle);
    // Has to follow Preparer, whose mode and code decide the origin and the fixed start.
    d.PreparerActivite(subdivision);
    const int r = d.exec();
    if (r == mrOk) {
        code = d.Code();
        libelle = d.Libelle();
    }
    return r;
}

int SaisirService(TdmReferences& dm, ModeSaisie mode, std::int64_t id, QString& code, QString& libelle,
                  QString& type) {
    // Only the received code is kept: the service check is given no label.
    const QString codeRecu = code;
    TfrmDetailReference::Options o;
    o.suffixe = QStringLiteral("d'un service");
    o.aide = 113;
    o.longueurCode = 6;
    o.controle = [&, mode, id](const QString& c, const QString&, int) {
        return ControleService(dm, mode, id, codeRecu, c);
    };
    TfrmDetailReference d(o);
    d.Preparer(mode, code.left(6), libelle);
    // The kind: general or special for a new service (special alone under the reference
    // nomenclature); the capital operations are only viewed.
    auto* groupe = new QGroupBox(QStringLiteral("Service"), d.PanelDetail);
    groupe->setObjectName(QStringLiteral("rgService"));
    auto* v = new QVBoxLayout(groupe);
    QRadioButton* general = new QRadioButton(QStringLiteral("Service gé&néral"), groupe);
    QRadioButton* special = new QRadioButton(QStringLiteral("Service &spécial"), groupe);
    v->addWidget(general);
    v->addWidget(special);
    // Stays null outside view mode, which is why each later use tests it first. A type "Z" in
    // another mode falls back to the general button.
    QRadioButton* capital = nullptr;
    if (mode == ModeSaisie::Visualisation) {
        capital = new QRadioButton(QStringLiteral("&Opération en capital"), groupe);
        v->addWidget(capital);
    }
    // The cast relies on the reference dialog laying its panel out in a grid. Row 2 is free
    // because the origin group, which would take it, is not requested in these options.
    static_cast<QGridLayout*>(d.PanelDetail->layout())->addWidget(groupe, 2, 0, 1, 2);
    (type == QLatin1String("S") ? special : type == QLatin1String("Z") && capital ? capital : general)->setChecked(true);
    // The kind can be chosen only for a new service, and not under the reference nomenclature; a
    // modification therefore cannot change it.
    groupe->setEnabled(mode == ModeSaisie::Creation && !dm.Session().nomenclatureReference);
    // A special service's code is "S" and five letters or digits: a new one as soon as the kind is
    // special (always under the reference nomenclature), a modified one under that nomenclature.
    const bool masque = (mode == ModeSaisie::Creation ||
                         (mode == ModeSaisie::Modification && dm.Session().nomenclatureReference));
    if (masque) {
        // The button was checked before the connection below exists, so the starting state has to
        // be applied by hand.
        if (special->isChecked()) d.DebutFixe(QStringLiteral("S"), 5);
        QObject::connect(special, &QRadioButton::toggled, &d, [&d](bool on) {
            // Switching to general passes an empty start, which frees the code but keeps its text:
            // "S12AB" stays "S12AB".
            d.DebutFixe(on ? QStringLiteral("S") : QString(), 5);
            if (d.isVisible()) d.edCode->setFocus();
        });
    }
    // Replaces the smaller size set by the dialog's constructor, to make room for the added group.
    d.resize(460, 240);
    const int r = d.exec();
    if (r == mrOk) {
        code = d.Code();
        libelle = d.Libelle();
        // The received type is replaced only on OK: "S", "Z" or "G" from the checked button.
        type = special->isChecked() ? QStringLiteral("S") : capital && capital->isChecked() ? QStringLiteral("Z")
                                                                                             : QStringLiteral("G");
    }
    return r;
}

int SaisirProcAchat(TdmReferences& dm, ModeSaisie mode, bool verrouille, QString& libelle, QString& code) {
    // Takes the label before the code, as SaisirActivite does. The received values go to the check
    // along with the typed ones.
    const QString codeRecu = code, libelleRecu = libelle;
    TfrmDetailReference::Options o;
    o.suffixe = QStringLiteral("d'une procédure");
    o.aide = 109;
    o.aideBouton = 43;
    o.longueurCode = 15;
    o.longueurLibelle = 60;
    o.plus = true;
    o.controle = [&, mode](const QString& c, const QString& l, int) {
        return ControleProcAchat(dm, mode, codeRecu, libelleRecu, c, l);
    };
    TfrmDetailReference d(o);
    d.Preparer(mode, code, libelle);
    // The lock is separate from the mode, and is applied after Preparer has set the field up for
    // that mode.
    if (verrouille) d.edCode->setEnabled(false);
    const int r = d.exec();
    if (r == mrOk) {
        code = d.Code();
        libelle = d.Libelle();
    }
    return r;
}

// ---- the base ----

TfrmVisuReference::TfrmVisuReference(QWidget* parent, const QString& nomObjet, const QString& menu, int aide,
                                     const QString& bulle)
    : TfrmModeleVisu(parent), aide_(aide) {
    // The list is not loaded here. Rafraichir relies on the derived window's methods, and a
    // virtual call made from a base constructor does not reach them, so each derived constructor
    // makes that call itself.
    setObjectName(nomObjet);
    SetHelpContext(aide);
    MenuBar = findChild<QMenuBar*>(QStringLiteral("MainMenu"), Qt::FindDirectChildrenOnly);
    if (QMenu* propre = MenuPropre(menu); propre && !bulle.isEmpty()) {
        propre->menuAction()->setToolTip(bulle);
        propre->menuAction()->setStatusTip(bulle);
    }
    cbTri->setVisible(false);
    cbSearch->setVisible(false);
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { atteindre(t); }));
    dm_ = TdmReferences::Acquerir(*dmMain(), ContexteSession());
}

// Detaches the grid from its list before the members, dm_ among them, are destroyed.
TfrmVisuReference::~TfrmVisuReference() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuReference::showEvent(QShowEvent* e) {
    TfrmModeleVisu::showEvent(e);
    // Set again at each show, after the base class has done its own work.
    SetHelpContext(aide_);
}

bool TfrmVisuReference::vide() const { return !liste().Active() || liste().IsEmpty(); }

// On an empty or closed list this gives -1 and texteCourant an empty string, so the action rules
// can read the current row without testing first. A row to find again is likewise unset when it is
// -1.
std::int64_t TfrmVisuReference::idCourant() const {
    return vide() ? -1 : liste().FieldByName(colonneId()).AsInteger();
}

QString TfrmVisuReference::texteCourant(const QString& colonne) const {
    return vide() ? QString() : liste().FieldByName(colonne).AsString();
}

void TfrmVisuReference::colonnes(const std::vector<std::tuple<QString, QString, int>>& visibles) {
    QHeaderView* header = DBGrid_VisuListe->horizontalHeader();
    const QFontMetrics fm(DBGrid_VisuListe->font());
    // Hides every column first, so only those asked for appear. The dataset must already be
    // attached, as the titles and sections are set by column number, with a field's position in
    // the list taken as its column in the grid. A width counts average characters; 0 leaves the
    // section's width alone, and a name not found in the list is skipped.
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) header->setSectionHidden(c, true);
    for (const auto& [nom, titre, largeur] : visibles) {
        for (int c = 0; c < liste().FieldCount(); ++c) {
            if (liste().Columns().at(static_cast<size_t>(c)).name.compare(nom, Qt::CaseInsensitive) != 0) continue;
            header->setSectionHidden(c, false);
            dsGrilleVisu->SetColumnTitle(c, titre);
            if (largeur > 0) header->resizeSection(c, fm.averageCharWidth() * largeur);
        }
    }
}

void TfrmVisuReference::Rafraichir() {
    // The order counts: the grid lets go of the list before it is reopened, the columns are
    // presented once the dataset is attached, the row is found before the grid is aligned on it,
    // and the actions are worked out last from the row finally current.
    dsGrilleVisu->SetDataset(nullptr);
    ouvrir();
    dsGrilleVisu->SetDataset(&liste());
    presenterColonnes();
    if (idARetrouver_ >= 0) TdmReferences::Locate(liste(), colonneId(), idARetrouver_);
    syncGridToDataset();
    majActions();
    RedimensionnerColonne();
}

void TfrmVisuReference::RefreshData() {
    // The current id is noted before anything is read again, since the reopened list may stand on
    // another row.
    idARetrouver_ = idCourant();
    dm_->Rafraichir();
    Rafraichir();
}

void TfrmVisuReference::dsGrilleVisuDataChange() {
    // A data change may arrive while the constructor is still running, before dm_ has been
    // acquired; the action rules need it.
    if (dm_) majActions();
}

void TfrmVisuReference::atteindre(const QString& texte) {
    // An emptied search box leaves the current row where it is, as does a text that matches
    // nothing.
    if (texte.isEmpty()) return;
    if (TdmReferences::Atteindre(liste(), colonneCode(), texte)) {
        syncGridToDataset();
        majActions();
    }
}

void TfrmVisuReference::supprimer(const QString& question, const QString& refus, const std::function<void()>& ecrire) {
    if (!confirmer(question)) return;
    // The neighbour is looked up before the deletion, while the current row still exists. When the
    // list has one row or none there is nothing to return to, hence -1.
    const std::int64_t suivant = liste().RecordCount() <= 1 ? -1 : GetIdSuivant();
    try {
        // Whatever ecrire deletes goes in one transaction. On a refusal the method leaves at once,
        // with the list not reread and the row to find unchanged.
        dm_->EnTransaction([&] {
            ecrire();
            return true;
        });
    } catch (const EReferenceUtilisee&) {
        avertir(refus);
        return;
    } catch (const db::DbError&) {
        avertir(refus);
        return;
    }
    idARetrouver_ = suivant;
    Rafraichir();
}

void TfrmVisuReference::creer(const std::function<std::int64_t()>& creer, const QString& existe) {
    std::int64_t id = -1;
    try {
        dm_->EnTransaction([&] {
            // The parameter hides the method of the same name, so this calls the function passed
            // in. The id it returns is kept outside the transaction function to find the new row
            // after the reload.
            id = creer();
            return true;
        });
    } catch (const db::DbError&) {
        avertir(existe);
        return;
    } catch (const EReferenceExistante&) {
        avertir(existe);
        return;
    }
    idARetrouver_ = id;
    Rafraichir();
}

// ---- domains ----

TfrmVisuDomaines::TfrmVisuDomaines(QWidget* parent)
    : TfrmVisuReference(parent, QStringLiteral("frmVisuDomaines"), QStringLiteral("&Domaines"), 114) {
    setWindowTitle(QStringLiteral("Domaines"));
    SetColumnToResize(3);
    // The module is refreshed before the list is opened, the same order as in RefreshData.
    dm_->Rafraichir();
    Rafraichir();
}

void TfrmVisuDomaines::presenterColonnes() {
    colonnes({{QStringLiteral("CODE"), QStringLiteral("Code"), 20}, {QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 0}});
}

void TfrmVisuDomaines::majActions() {
    // A user with read-only rights only views and prints.
    const bool ecriture = FormMode() == fmReadWrite;
    // The tests run from cheapest to dearest: the use of the domain is asked of the module only
    // for a writable, non-predefined row. This matters because the rules are worked out again at
    // each data change.
    const bool modifiable = ecriture && !vide() && texteCourant(QStringLiteral("PREDEFINI")) == QLatin1String("N") &&
                            !dm_->UtiliseDomaine(idCourant());
    ActionAjouter->setEnabled(ecriture);
    ActionModifier->setEnabled(modifiable);
    ActionSupprimer->setEnabled(modifiable);
    ActionVisualiser->setEnabled(!vide());
    ActionImprimer->setEnabled(!vide());
}

// Static, so that a document's imputation frame can call it without this window. The code and
// label are replaced as soon as the dialog is accepted, even if the insertion is then refused; the
// id is set only when the insertion works, so the result has to be tested before it is used.
bool TfrmVisuDomaines::CreerDomaine(TdmReferences& dm, QString& code, QString& libelle, std::int64_t& id) {
    if (SaisirDomaine(dm, ModeSaisie::Creation, -1, code, libelle) != mrOk) return false;
    return inserer([&] { id = dm.AjouterDomaineSaisi(code, libelle); },
                   QStringLiteral("Le domaine ") + guillemets(code) + QStringLiteral(" existe déjà"));
}

void TfrmVisuDomaines::Add() {
    QString code, libelle;
    std::int64_t id = -1;
    // A cancelled or refused creation leaves the list and its current row as they are.
    if (!CreerDomaine(*dm_, code, libelle, id)) return;
    idARetrouver_ = id;
    Rafraichir();
}

void TfrmVisuDomaines::Delete() {
    const std::int64_t id = idCourant();
    const QString code = texteCourant(QStringLiteral("CODE"));
    supprimer(QStringLiteral("Voulez-vous supprimer le domaine ") + guillemets(code) + QStringLiteral(" ?"),
              QStringLiteral("Le domaine ") + guillemets(code) + QStringLiteral(" ne peut être supprimé car il est utilisé"),
              [&] {
                  // The restrictions go first, and in the same transaction as the domain, so a
                  // failure of the second step does not leave the domain without them.
                  dm_->SupprimeRestrictionsDomaine(id);
                  dm_->SupprimeDomaine(id);
              });
}

void TfrmVisuDomaines::VisuModif(ModeSaisie mode) {
    const std::int64_t id = idCourant();
    // Noted before the dialog so that the reload at the end returns to this row whether the change
    // was saved, refused or cancelled.
    idARetrouver_ = id;
    Textes t;
    t.utilise = [](const QString& c) {
        return QStringLiteral("Le domaine ") + guillemets(c) +
               QStringLiteral(" a été utilisé par un autre utilisateur\rPensez à rafraîchir les données.");
    };
    t.modifie = [](const QString& c) {
        return QStringLiteral("Le domaine ") + guillemets(c) +
               QStringLiteral(" a été modifié\rVoulez-vous éditer ses nouvelles valeurs ?");
    };
    t.existe = [](const QString& c) { return QStringLiteral("Le domaine ") + guillemets(c) + QStringLiteral(" existe déjà"); };
    t.modifieAutre = [](const QString& c) {
        return QStringLiteral("Le domaine ") + guillemets(c) +
               QStringLiteral(" a été modifié par un autre utilisateur.\rPensez à rafraîchir les données.");
    };
    // The list's code and label are the reference for detecting a change, while the reading
    // callback brings the current values. The id travels inside the callbacks. The final true
    // makes a view ask about a change as well.
    visuModif(
        *dm_, mode, id, texteCourant(QStringLiteral("CODE")), texteCourant(QStringLiteral("LIBELLE")),
        [&] { return dm_->EditeDomaine(id); }, [&] { return dm_->UtiliseDomaine(id); },
        [&](ModeSaisie m, QString& c, QString& l) { return SaisirDomaine(*dm_, m, id, c, l); },
        [&](const QString& c, const QString& l) { dm_->ModifieDomaine(id, c, l); }, t, true);
    Rafraichir();
}

void TfrmVisuDomaines::Print() {
    auto etat = CreerEtatDomaines(liste(), EntetePrint(*dm_));
    // The report is built on the window's own list, so that list must stay open until the preview
    // ends; it is read again only afterwards.
    report::ui::preview(*etat, this);
    RefreshData();
}

// ---- activities ----

TfrmVisuActivites::TfrmVisuActivites(QWidget* parent)
    : TfrmVisuReference(parent, QStringLiteral("frmVisuActivites"), QStringLiteral("&Activités"), 116) {
    setWindowTitle(QStringLiteral("Activités"));
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Liée à l'établissement"), QStringLiteral("Liée à l'Etat"),
                           QStringLiteral("Liée aux collectivités territoriales de rattachement")});
    // Filling an empty combo selects its first item, so the selection is cleared explicitly. This
    // comes before the connection below, which would otherwise reload the list in the middle of
    // the constructor.
    cbSelection->setCurrentIndex(-1);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { Rafraichir(); }));
    ActionSubdiviser = new QAction(QStringLiteral("S&ubdiviser"), this);
    ActionSubdiviser->setObjectName(QStringLiteral("ActionSubdiviser"));
    ActionSubdiviser->setToolTip(QStringLiteral("Subdiviser"));
    ActionSubdiviser->setStatusTip(QStringLiteral("Subdiviser un élément"));
    connect(ActionSubdiviser, &QAction::triggered, this, guarded([this] { Subdiviser(); }));
    // Needs the menu bar found by the base constructor; the action goes into its first menu, just
    // before the separator.
    MenuBar->actions().first()->menu()->insertAction(ActionSeparateur1, ActionSubdiviser);
    DBGrid_VisuListe->addAction(ActionSubdiviser);
    // With this policy the grid's context menu is made of the actions attached to it, so
    // Subdiviser has to be added to the grid too.
    DBGrid_VisuListe->setContextMenuPolicy(Qt::ActionsContextMenu);
    AddUserToolAction(ActionSubdiviser);
    SetColumnToResize(3);
    dm_->Rafraichir();
    Rafraichir();
}

void TfrmVisuActivites::presenterColonnes() {
    colonnes({{QStringLiteral("CODE"), QStringLiteral("Code"), 20},
              {QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 0},
              {QStringLiteral("TYPE_CODE"), QStringLiteral("CR financier"), 30}});
}

void TfrmVisuActivites::majActions() {
    const bool predefini = texteCourant(QStringLiteral("PREDEFINI")) == QLatin1String("O");
    const bool ecriture = FormMode() == fmReadWrite;
    // Modifying needs a non-predefined activity and subdividing a predefined one, so the two are
    // never enabled on the same row.
    const bool modifiable = ecriture && !vide() && !predefini && !dm_->UtiliseActivite(idCourant());
    const QString racine = texteCourant(QStringLiteral("CODE")).left(5);
    ActionAjouter->setEnabled(ecriture);
    ActionModifier->setEnabled(modifiable);
    ActionSupprimer->setEnabled(modifiable);
    ActionVisualiser->setEnabled(!vide());
    ActionImprimer->setEnabled(!vide());
    // The root is the first five characters of the code. A predefined activity can be subdivided
    // unless that root is "0CAP-" or "0PAR-". The pointer test covers a call made before the
    // action exists.
    if (ActionSubdiviser)
        ActionSubdiviser->setEnabled(!vide() && predefini && racine != QLatin1String("0CAP-") &&
                                     racine != QLatin1String("0PAR-") && FormMode() == fmReadWrite);
}

namespace {

bool insererActivite(TdmReferences& dm, const QString& code, const QString& libelle, std::int64_t& id,
                     const QString& subdivision, const QString& utilisation) {
    // The two creation paths meet here: a plain activity is written with subdivision "N" and no
    // utilisation, a subdivided one with "O" and the utilisation of its root.
    return inserer([&] { id = dm.AjouterActivite(code, libelle, subdivision, utilisation); },
                   QStringLiteral("L'activité ") + guillemets(code) + QStringLiteral(" existe déjà"));
}

}  // namespace

bool TfrmVisuActivites::CreerActivite(TdmReferences& dm, QString& code, QString& libelle, std::int64_t& id) {
    // The proposed code is checked before the dialog opens: a refusal shows its message and ends
    // the creation there.
    const QString refus = ControleCodeActivitePropose(code);
    if (!refus.isEmpty()) {
        avertir(refus);
        return false;
    }
    if (SaisirActivite(dm, ModeSaisie::Creation, -1, false, libelle, code) != mrOk) return false;
    return insererActivite(dm, code, libelle, id, QStringLiteral("N"), QString());
}

bool TfrmVisuActivites::SubdiviserActivite(TdmReferences& dm, QString& code, QString& libelle, std::int64_t& id,
                                           const QString& utilisation) {
    // The code comes in as the root and goes out complete: from "1ABCD" the user may add up to
    // four characters, giving for example "1ABCDXY". The root part cannot be edited in the dialog.
    if (SaisirActivite(dm, ModeSaisie::Creation, -1, true, libelle, code) != mrOk) return false;
    return insererActivite(dm, code, libelle, id, QStringLiteral("O"), utilisation);
}

void TfrmVisuActivites::Add() {
    QString code, libelle;
    std::int64_t id = -1;
    if (!CreerActivite(*dm_, code, libelle, id)) return;
    idARetrouver_ = id;
    Rafraichir();
}

void TfrmVisuActivites::Subdiviser() {
    // Only the root goes to the dialog, and the row's utilisation is handed on to the new
    // activity.
    QString code = texteCourant(QStringLiteral("CODE")).left(5), libelle;
    std::int64_t id = -1;
    if (!SubdiviserActivite(*dm_, code, libelle, id, texteCourant(QStringLiteral("UTILISATION")))) return;
    idARetrouver_ = id;
    Rafraichir();
}

void TfrmVisuActivites::Delete() {
    const std::int64_t id = idCourant();
    const QString code = texteCourant(QStringLiteral("CODE"));
    supprimer(QStringLiteral("Voulez-vous supprimer l'activité ") + guillemets(code) + QStringLiteral(" ?"),
              QStringLiteral("L'activité ") + guillemets(code) + QStringLiteral(" ne peut être supprimée car elle est utilisée"),
              [&] {
                  // Restrictions first, then the activity, in the single transaction opened by
                  // supprimer.
                  dm_->SupprimeRestrictionsActivite(id);
                  dm_->SupprimeActivite(id);
              });
}

void TfrmVisuActivites::VisuModif(ModeSaisie mode) {
    const std::int64_t id = idCourant();
    idARetrouver_ = id;
    // Taken from the list row, as the reading callback is used only for the code and label.
    const bool subdivision = texteCourant(QStringLiteral("SUBDIVISION")) == QLatin1String("O");
    Textes t;
    t.utilise = [](const QString& c) {
        return QStringLiteral("L'activité ") + guillemets(c) +
               QStringLiteral(" a été utilisée par un autre utilisateur\rPensez à rafraîchir les données.");
    };
    t.modifie = [](const QString& c) {
        return QStringLiteral("L'activité ") + guillemets(c) +
               QStringLiteral(" a été modifiée\rVoulez-vous éditer ses nouvelles valeurs ?");
    };
    t.existe = [](const QString& c) { return QStringLiteral("L'activité ") + guillemets(c) + QStringLiteral(" existe déjà"); };
    t.modifieAutre = [](const QString& c) {
        return QStringLiteral("L'activité ") + guillemets(c) +
               QStringLiteral(" a été modifiée par un autre utilisateur.\rPensez à rafraîchir les données.");
    };
    visuModif(
        *dm_, mode, id, texteCourant(QStringLiteral("CODE")), texteCourant(QStringLiteral("LIBELLE")),
        [&] { return dm_->EditeActivite(id); }, [&] { return dm_->UtiliseActivite(id); },
        [&](ModeSaisie m, QString& c, QString& l) {
            // A view is opened as a plain activity, since the fixed root matters only when the
            // code can be edited. The label goes before the code here, while the callback receives
            // them the other way round.
            return SaisirActivite(*dm_, m, id, subdivision && m != ModeSaisie::Visualisation, l, c);
        },
        [&](const QString& c, const QString& l) { dm_->ModifieActivite(id, c, l); }, t, true);
    Rafraichir();
}

void TfrmVisuActivites::Print() {
    // The filter index is passed as it stands, and it is -1 as long as the user has chosen
    // nothing.
    auto etat = CreerEtatActivites(liste(), EntetePrint(*dm_), cbSelection->currentIndex());
    report::ui::preview(*etat, this);
    RefreshData();
}

// ---- services ----

TfrmVisuServices::TfrmVisuServices(QWidget* parent)
    : TfrmVisuReference(parent, QStringLiteral("frmVisuServices"), QStringLiteral("&Services"), 112,
                        QStringLiteral("Gestion des services")) {
    setWindowTitle(QStringLiteral("Services"));
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Services généraux"), QStringLiteral("Services spéciaux"),
                           QStringLiteral("Opérations en capital")});
    cbSelection->setCurrentIndex(0);
    // Connected after the starting index is set, so the constructor loads the list once, at its
    // end.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { Rafraichir(); }));
    SetColumnToResize(2);
    dm_->Rafraichir();
    Rafraichir();
}

void TfrmVisuServices::presenterColonnes() {
    colonnes({{QStringLiteral("CODE"), QStringLiteral("Code"), 20},
              {QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 0},
              {QStringLiteral("TYPE_SERVICE"), QStringLiteral("Service"), 50}});
}

void TfrmVisuServices::majActions() {
    const int structure = dm_->Session().typeStructure;
    // Writing needs both a structure type of 1 or 2 and read-write rights. Otherwise the window
    // only views and prints.
    const bool structureOk = (structure == 1 || structure == 2) && FormMode() == fmReadWrite;
    const QString type = texteCourant(QStringLiteral("TYPE_SERVICE"));
    // Under the reference nomenclature only a special, non-predefined service can be changed;
    // otherwise any type except "Z". A general service "G" is thus refused in the first case and
    // accepted in the second, if unused. On an empty list the type is empty and would pass the
    // second test, hence the separate test on vide().
    const bool nature = dm_->Session().nomenclatureReference
                            ? type == QLatin1String("S") && texteCourant(QStringLiteral("PREDEFINI")) == QLatin1String("N")
                            : type != QLatin1String("Z");
    const bool modifiable = structureOk && !vide() && nature && !dm_->UtiliseServiceRef(idCourant());
    ActionAjouter->setEnabled(structureOk);
    ActionModifier->setEnabled(modifiable);
    ActionSupprimer->setEnabled(modifiable);
    ActionVisualiser->setEnabled(!vide());
    ActionImprimer->setEnabled(!vide());
}

void TfrmVisuServices::Add() {
    // Under the reference nomenclature the dialog's kind group is disabled, so the starting type
    // has to be the special one already.
    QString code, libelle, type = dm_->Session().nomenclatureReference ? QStringLiteral("S") : QStringLiteral("G");
    if (SaisirService(*dm_, ModeSaisie::Creation, -1, code, libelle, type) != mrOk) return;
    // Called after the dialog so that the refusal message carries the typed code. The id is drawn
    // in the same transaction as the insertion and returned for the base method to find the new
    // row.
    creer(
        [&] {
            const std::int64_t id = dm_->NouvelId();
            dm_->InsereServiceRef(id, code, QStringLiteral("N"), type, libelle, QStringLiteral("O"));
            return id;
        },
        QStringLiteral("Le service ") + guillemets(code) + QStringLiteral(" existe déjà"));
}

void TfrmVisuServices::Delete() {
    const std::int64_t id = idCourant();
    const QString code = texteCourant(QStringLiteral("CODE"));
    supprimer(QStringLiteral("Voulez-vous supprimer le service ") + guillemets(code) + QStringLiteral(" ?"),
              QStringLiteral("Le service ") + guillemets(code) + QStringLiteral(" ne peut être supprimé car il est utilisé"),
              [&] {
                  // The service's restrictions are removed before the service itself, within the
                  // same transaction.
                  dm_->SupprimeRestrictionsService(id);
                  dm_->SupprimeServiceRef(id);
              });
}

void TfrmVisuServices::VisuModif(ModeSaisie mode) {
    const std::int64_t id = idCourant();
    idARetrouver_ = id;
    // A local copy for the dialog to show and return. ModifieServiceRef does not receive it, so a
    // modification writes the code and label but not the kind.
    QString type = texteCourant(QStringLiteral("TYPE_SERVICE"));
    Textes t;
    t.utilise = [](const QString& c) {
        return QStringLiteral("Le service ") + guillemets(c) +
               QStringLiteral(" a été utilisé par un autre utilisateur\rPensez à rafraîchir les données.");
    };
    t.modifie = [](const QString& c) {
        return QStringLiteral("Le service ") + guillemets(c) +
               QStringLiteral(" a été modifié\rVoulez-vous éditer ses nouvelles valeurs ?");
    };
    t.existe = [](const QString& c) { return QStringLiteral("Le service ") + guillemets(c) + QStringLiteral(" existe déjà"); };
    t.modifieAutre = [](const QString& c) {
        return QStringLiteral("Le service ") + guillemets(c) +
               QStringLiteral(" a été modifié par un autre utilisateur.\rPensez à rafraîchir les données.");
    };
    visuModif(
        *dm_, mode, id, texteCourant(QStringLiteral("CODE")), texteCourant(QStringLiteral("LIBELLE")),
        [&] { return dm_->EditeServiceRef(id); }, [&] { return dm_->UtiliseServiceRef(id); },
        [&](ModeSaisie m, QString& c, QString& l) { return SaisirService(*dm_, m, id, c, l, type); },
        [&](const QString& c, const QString& l) { dm_->ModifieServiceRef(id, c, l); }, t, true);
    Rafraichir();
}

void TfrmVisuServices::Print() {
    // The chosen filter goes with the list, whose rows it has selected, to the report.
    auto etat = CreerEtatServices(liste(), EntetePrint(*dm_), cbSelection->currentIndex());
    report::ui::preview(*etat, this);
    RefreshData();
}

// ---- purchase procedures ----

TfrmVisuProcAchat::TfrmVisuProcAchat(QWidget* parent)
    : TfrmVisuReference(parent, QStringLiteral("frmVisuProcAchat"), QStringLiteral("&Procédures d'achat"), 108) {
    SetColumnToResize(3);
    dm_->Rafraichir();
    Rafraichir();
}

void TfrmVisuProcAchat::presenterColonnes() {
    colonnes({{QStringLiteral("LIBELLE_ABREGE"), QStringLiteral("Code"), 20},
              {QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 0}});
}

void TfrmVisuProcAchat::majActions() {
    const bool ecriture = FormMode() == fmReadWrite;
    const bool modifiable = ecriture && !vide() && texteCourant(QStringLiteral("PREDEFINI")) == QLatin1String("N") &&
                            !dm_->UtiliseProcAchat(idCourant());
    // Adding stops when the list holds the maximum number of procedures. CreerProcAchat still
    // handles the same limit on its own, since the list may be older than the base.
    ActionAjouter->setEnabled(ecriture && liste().RecordCount() < TdmReferences::kMaxProceduresAchats);
    ActionModifier->setEnabled(modifiable);
    ActionSupprimer->setEnabled(modifiable);
    ActionVisualiser->setEnabled(!vide());
    ActionImprimer->setEnabled(!vide());
}

// Unlike the domain and activity creations, this one opens its transaction itself. The id is drawn
// before the insertion, so after a failure it may hold a number that was never used: test the
// result first.
bool TfrmVisuProcAchat::CreerProcAchat(TdmReferences& dm, QString& code, QString& libelle, std::int64_t& id) {
    if (SaisirProcAchat(dm, ModeSaisie::Creation, false, libelle, code) != mrOk) return false;
    try {
        dm.EnTransaction([&] {
            id = dm.NouvelId();
            // "N" marks the procedure as not predefined, which is what majActions requires before
            // it allows a change or a deletion.
            dm.CreerProcAchat(id, code, libelle, QStringLiteral("N"));
            return true;
        });
    } catch (const EProceduresCompletes& e) {
        avertir(e.Message());
        return false;
    } catch (const db::DbError&) {
        avertir(QStringLiteral("La procédure d'achat ") + guillemets(code) + QStringLiteral(" existe déjà"));
        return false;
    }
    return true;
}

void TfrmVisuProcAchat::Add() {
    QString code, libelle;
    std::int64_t id = -1;
    if (!CreerProcAchat(*dm_, code, libelle, id)) return;
    idARetrouver_ = id;
    Rafraichir();
}

void TfrmVisuProcAchat::Delete() {
    // Both are read before the confirmation, because the messages and the deletion need them and
    // the list is reopened afterwards.
    const std::int64_t id = idCourant();
    const QString code = texteCourant(QStringLiteral("LIBELLE_ABREGE"));
    supprimer(QStringLiteral("Voulez-vous supprimer la procédure d'achat ") + guillemets(code) + QStringLiteral(" ?"),
              QStringLiteral("Le procédure d'achat ") + guillemets(code) +
                  QStringLiteral(" ne peut être supprimée car elle est utilisée"),
              [&] { dm_->SupprimeProcAchat(id); });
}

void TfrmVisuProcAchat::VisuModif(ModeSaisie mode) {
    const std::int64_t id = idCourant();
    idARetrouver_ = id;
    Textes t;
    t.utilise = [](const QString& c) {
        return QStringLiteral("La procédure d'achat ") + guillemets(c) +
               QStringLiteral(" a été utilisée par un autre utilisateur\rPensez à rafraîchir les données.");
    };
    t.modifie = [](const QString& c) {
        return QStringLiteral("La procédure d'achat ") + guillemets(c) +
               QStringLiteral(" a été modifiée\rVoulez-vous éditer ses nouvelles valeurs ?");
    };
    t.existe = [](const QString& c) {
        return QStringLiteral("La procédure d'achat ") + guillemets(c) + QStringLiteral(" existe déjà");
    };
    t.modifieAutre = [](const QString& c) {
        return QStringLiteral("La procédure d'achat ") + guillemets(c) +
               QStringLiteral(" a été modifiée par un autre utilisateur.\rPensez à rafraîchir les données.");
    };
    // Viewing never asks about a change, and shows a used procedure too.
    if (mode == ModeSaisie::Visualisation) {
        // Read directly, with no transaction and no test of use. The dialog opens with its code
        // locked, and since nothing can have been written the list is not reloaded.
        const TReferenceLue lu = dm_->EditeProcAchat(id);
        QString c = lu.code, l = lu.libelle;
        SaisirProcAchat(*dm_, ModeSaisie::Visualisation, true, l, c);
        return;
    }
    // Only a modification gets here, so the last argument, which concerns views, has no effect. As
    // for the other elements, the list is reloaded whether or not the change was saved.
    visuModif(
        *dm_, mode, id, texteCourant(QStringLiteral("LIBELLE_ABREGE")), texteCourant(QStringLiteral("LIBELLE")),
        [&] { return dm_->EditeProcAchat(id); }, [&] { return dm_->UtiliseProcAchat(id); },
        [&](ModeSaisie m, QString& c, QString& l) { return SaisirProcAchat(*dm_, m, false, l, c); },
        [&](const QString& c, const QString& l) { dm_->ModifieProcAchat(id, c, l); }, t, false);
    Rafraichir();
}

void TfrmVisuProcAchat::Print() {
    // The list stays open under the preview and is read again once it closes.
    auto etat = CreerEtatProcAchats(liste(), EntetePrint(*dm_));
    report::ui::preview(*etat, this);
    RefreshData();
}

}  // namespace qor::pilvo::references
