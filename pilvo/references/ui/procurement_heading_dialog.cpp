/*
 * Edits one procurement heading and saves it from the OK check itself. SaisirRubriqueMarche builds
 * the dialog on the shared module, Preparer fills it for the mode, and ControlerEcran writes in a
 * transaction and decides whether the dialog may close. Preparer must run before the dialog is
 * shown, because it sets the mode that picks the write and loads the fingerprint that a
 * modification hands back for comparison.
 */
#include "pilvo/references/ui/procurement_heading_dialog.h"

#include <QFormLayout>

#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"

namespace qor::pilvo::references {

TfrmDetailRubriqueMarche::TfrmDetailRubriqueMarche(TdmRubriqueMarche& dm, QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailRubriqueMarche"));
    SetHelpContext(151);
    resize(420, 180);
    cbcategorie = new QComboBox(PanelDetail);
    cbcategorie->setObjectName(QStringLiteral("cbcategorie"));
    // The order matters: the index of the chosen item is what LettreCategorie turns into the
    // stored letter, and IndexCategorie gives the index back.
    cbcategorie->addItems({QStringLiteral("Fournitures"), QStringLiteral("Services"), QStringLiteral("Travaux")});
    EdCode = new QLineEdit(PanelDetail);
    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdCode->setMaxLength(8);
    edLibelle = new QLineEdit(PanelDetail);
    edLibelle->setObjectName(QStringLiteral("edLibelle"));
    edLibelle->setMaxLength(30);
    auto* f = new QFormLayout(PanelDetail);
    f->addRow(QStringLiteral("Catégorie"), cbcategorie);
    f->addRow(QStringLiteral("Code"), EdCode);
    f->addRow(QStringLiteral("Libellé"), edLibelle);
    connect(EdCode, &QLineEdit::textEdited, this, guarded([this](const QString& t) {
                // Leading blanks go, letters become capitals.
                qsizetype debut = 0;
                while (debut < t.size() && t.at(debut) == QLatin1Char(' ')) ++debut;
                const QString propre = t.mid(debut).toUpper();
                // Rewriting only on a difference leaves the cursor alone for text that is already
                // clean. With "  ab" and the cursor at 4, debut is 2, the text becomes "AB" and
                // the cursor goes to 2. setText emits textChanged but not textEdited, so this
                // handler does not call itself.
                if (propre != t) {
                    const int pos = EdCode->cursorPosition() - static_cast<int>(debut);
                    EdCode->setText(propre);
                    EdCode->setCursorPosition(std::max(0, pos));
                }
            }));
    for (QLineEdit* e : {EdCode, edLibelle}) connect(e, &QLineEdit::textChanged, this, guarded([this] { SaisieComplete(); }));
    connect(cbcategorie, &QComboBox::currentIndexChanged, this, guarded([this] { SaisieComplete(); }));
}

void TfrmDetailRubriqueMarche::Preparer(ModeSaisie mode, const QString& code) {
    mode_ = mode;
    SetFormAcces(mode == ModeSaisie::Creation ? fmAjout : mode == ModeSaisie::Modification ? fmModification
                                                                                            : fmVisualisation);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'une rubrique de marché"));
    if (mode == ModeSaisie::Creation) {
        EdCode->setText(code);
        cbcategorie->setCurrentIndex(0);
    } else {
        db::Query& l = dm_.tqGrilleVisu;
        if (l.Active() && !l.IsEmpty()) {
            const QString codeListe = l.FieldByName(QStringLiteral("CODE")).AsString();
            EdCode->setText(codeListe);
            edLibelle->setText(l.FieldByName(QStringLiteral("LIBELLE")).AsString());
            cbcategorie->setCurrentIndex(IndexCategorie(l.FieldByName(QStringLiteral("CATEGORIE")).AsString()));
            // What the save compares is what the dialog shows: the heading as stored now, the list
            // being possibly older.
            const TdmRubriqueMarche::RubriqueLue lue = dm_.ChargerRubrique(codeListe, empreinte_);
            if (lue.existe) {
                edLibelle->setText(lue.libelle);
                cbcategorie->setCurrentIndex(IndexCategorie(lue.categorie));
            }
        }
        // Outside creation only the label can change: the code is what tells
        // ModifierRubriqueMarche which heading to write.
        EdCode->setEnabled(false);
        cbcategorie->setEnabled(false);
    }
    // Called explicitly because setting a text or an index equal to the current one emits no
    // signal, which would leave OK in its former state.
    SaisieComplete();
}

void TfrmDetailRubriqueMarche::SaisieComplete() {
    btOk->setEnabled(cbcategorie->currentIndex() >= 0 && !EdCode->text().trimmed().isEmpty() &&
                     !edLibelle->text().trimmed().isEmpty());
}

bool TfrmDetailRubriqueMarche::ControlerEcran() {
    // Starts at 0 so that a modification, which never sets it, counts as a success. Only a
    // creation can bring back -1, for a code that already exists; the transaction function then
    // returns false and the duplicate message follows. In view mode nothing is written and the
    // dialog may close.
    std::int64_t id = 0;
    try {
        dm_.EnTransaction([&] {
            if (mode_ == ModeSaisie::Creation)
                id = dm_.AjouterRubriqueMarche(EdCode->text(), edLibelle->text(),
                                               LettreCategorie(cbcategorie->currentIndex()));
            else if (mode_ == ModeSaisie::Modification)
                dm_.ModifierRubriqueMarche(EdCode->text(), edLibelle->text(), &empreinte_);
            return id != -1;
        });
    } catch (const EDBMAJImpossible& e) {
        // The save failed for another reason than a duplicate (rolled back), or another user changed
        // the heading since it was loaded: say what failed and keep the values typed.
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        EdCode->setFocus();
        return false;
    }
    if (id != -1) return true;
    MessageDlgQOR(QStringLiteral("Cette rubrique existe déjà..."), mtWarning, mbOKOnly, 0);
    EdCode->setFocus();
    return false;
}

int SaisirRubriqueMarche(ModeSaisie mode, QString& code, QString& libelle, QString& categorie) {
    // The local shared pointer keeps the module alive for as long as the dialog, which holds only
    // a reference to it.
    const std::shared_ptr<TdmRubriqueMarche> dm = TdmRubriqueMarche::Partage();
    if (!dm) return mrCancel;
    TfrmDetailRubriqueMarche d(*dm);
    d.Preparer(mode, code);
    const int r = d.exec();
    code = d.EdCode->text();
    libelle = d.edLibelle->text();
    categorie = LettreCategorie(d.cbcategorie->currentIndex());
    return r;
}

}  // namespace qor::pilvo::references
