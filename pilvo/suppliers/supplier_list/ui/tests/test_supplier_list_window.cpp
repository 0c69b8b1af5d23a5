// The supplier list driven as a user would, read two rows a page so that every case crosses pages:
// its selections and sorts as a table (the suppliers listed, in order, with their total), the
// enabling rules as a table, the various creditors' protection, "Atteindre", deletion (a used
// supplier refused, an unused one gone with his payee, a failing one rolled back, the row the list
// stands on afterwards), the supplier dialog's return, the rows handed to the print and the
// extraction of the list shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "db/year_database.h"
#include "db/testing/test_database.h"
#include "framework/bank_identifiers.h"
#include "framework/message_dialog.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/suppliers/supplier_list/ui/supplier_list_window.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "platform/db/statement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::supplier_list;
using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;

namespace {

void app() { qor::testing::EnsureApplication("test_supplier_list_window"); }

db::Connection& base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

// Six suppliers (the various creditors are the base's own):
//   00000A DIVERS CREANCIERS  -         -      -       not known to the establishment
//   F00101 ALPHA PAPETERIE    LYON      69001  SIRET1  committed 100, liquidated 250, a mandated liquidation,
//                                                        a reversement on a reversal order
//   F00102 BETA PRIMEURS      NANTES    44000  SIRET2  foodstuffs, known with zero amounts, a payee
//   F00103 GAMMA LIBRAIRIE    AMIENS    80000  -       known to the other establishment with zero amounts
//   F00104 DELTA TRANSPORTS   BREST     29200  ABC     committed 300, named by a commitment, a reversement on
//                                                        no order yet
//   F00105 EPSILON BOIS       DIJON     21000  -       moved in the other establishment only (a reversement on
//                                                        an order there), a payee
void semer() {
    qor::testing::SeedEstablishments();
    auto& c = base();
    for (const char* t : {"RECOUVRE", "TIERS", "FOURNISSEUR_TRAVAILLE_AVEC", "ENGAGEMENTS", "LIQUIDATIONS",
                          "REVERSEMENTS", "MANDATS_EXTOURNES"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("DELETE FROM FOURNISSEURS WHERE NUMERO <> '00000A'");
    for (const char* sql : {
             "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, VILLE, CODE_POSTAL, IDENTIFIANT, "
             "ALIMENTAIRE, DATE_MANDAT, MODE_PAIEMENT_ID) VALUES "
             "(101, 'F00101', 'ALPHA PAPETERIE', 'LYON', '69001', 'SIRET1', 'N', '2024-03-01', 1), "
             "(102, 'F00102', 'BETA PRIMEURS', 'NANTES', '44000', 'SIRET2', 'O', '2024-03-10', 1), "
             "(103, 'F00103', 'GAMMA LIBRAIRIE', 'AMIENS', '80000', NULL, 'N', NULL, 1), "
             "(104, 'F00104', 'DELTA TRANSPORTS', 'BREST', '29200', 'ABC', 'N', '2024-01-15', 1), "
             "(105, 'F00105', 'EPSILON BOIS', 'DIJON', '21000', NULL, 'N', NULL, 1)",
             "INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ENGAGE_EN_COURS, "
             "ENGAGE_EXERCICE, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE) VALUES "
             "('0750001A', 'F00101', 101, 100, 100, 0, 250), ('0750001A', 'F00102', 102, 0, 0, 0, 0), "
             "('0750001A', 'F00104', 104, 300, 300, 0, 0), ('0750002B', 'F00103', 103, 0, 0, 0, 0), "
             "('0750002B', 'F00105', 105, 999, 999, 0, 0)",
             "INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) VALUES (201, 'CESSIONNAIRE BETA', 'NANTES'), "
             "(202, 'CESSIONNAIRE EPSILON', 'DIJON')",
             "INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, SEPA) VALUES (102, 201, 1, 'N'), "
             "(105, 202, 1, 'N')",
             "INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID) VALUES (58201, '0750001A', 104)",
             "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MANDAT_ID) VALUES "
             "(58101, '0750001A', 101, 1)",
             "INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, "
             "ORDRE_REVERSEMENT_ID) VALUES (58301, '0750001A', 101, 20, 1), (58302, '0750001A', 104, 30, NULL), "
             "(58303, '0750002B', 105, 10, 2)",
         })
        c.Execute(QString::fromUtf8(sql));
}

std::int64_t compter(const QString& sql) { return db::ScalarInteger(base(), sql); }

class SupplierList : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        semer();
        state = std::make_unique<qor::testing::ProgramState>();
        TfrmVisuFournisseurs::SetOuvertureReversements(
            [this](const QString& fournisseur, TFormMode) { reversementsOuverts << fournisseur; });
        w = ouvrir(fmReadWrite);
    }
    void TearDown() override {
        w.reset();
        TfrmVisuFournisseurs::SetOuvertureReversements({});
        state.reset();
    }
    // A new list in that mode, read two rows a page, the mandating and reversal windows allowed unless
    // told.
    std::unique_ptr<TfrmVisuFournisseurs> ouvrir(TFormMode mode, bool mandatement = true, bool reversements = true) {
        auto f = std::make_unique<TfrmVisuFournisseurs>();
        f->SetPanneauEtat([this](const QString& t) { panneau = t; });
        f->SetActionPrincipale([mandatement, reversements](const QString& nom) {
            return TfrmVisuFournisseurs::EtatAction{
                true, (nom == QLatin1String("ActionDepDocMandat") && mandatement) ||
                          (nom == QLatin1String("ActionReversementDocuments") && reversements)};
        });
        f->Module().qryGrilleFrs.SetPageSize(2);
        f->SetFormMode(mode);
        f->Actualiser();
        return f;
    }
    // The first word of each supplier listed, in the list's order.
    QStringList noms() {
        QStringList out;
        db::PagedQuery& l = w->Module().qryGrilleFrs;
        if (!l.Active()) return out;
        const int ici = l.RecNo();
        l.FetchAll();
        for (int r = 0; r < l.RecordCount(); ++r)
            out << l.CellValue(r, colonnes_fournisseurs::kRaisonSociale).toString().section(QLatin1Char(' '), 0, 0);
        if (ici > 0) l.SetRecNo(ici);
        return out;
    }
    QString courant() {
        if (w->Module().qryGrilleFrs.IsEmpty()) return QString();
        return w->Module().qryGrilleFrs.FieldByName(QStringLiteral("RAISON_SOCIALE")).AsString().section(' ', 0, 0);
    }
    // The grid shows the dataset's current row.
    void verifierGrille() {
        EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), w->Module().qryGrilleFrs.RecNo() - 1);
    }
    // A click on a row of the shown list, with those keys held; the gesture ends with its release.
    void cliquer(int ligne, Qt::KeyboardModifiers touches = Qt::NoModifier) {
        if (!w->isVisible()) {
            w->resize(1000, 600);
            w->show();
        }
        QAbstractItemView* g = w->DBGrid_VisuListe;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, touches, g->visualRect(w->dsGrilleVisu->index(ligne, 1)).center());
        QCoreApplication::processEvents();
    }
    void choisir(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    int critere(const char* libelle) {
        for (size_t i = 0; i < w->Criteres().size(); ++i)
            if (w->Criteres()[i].libelle == QString::fromUtf8(libelle)) return static_cast<int>(i);
        ADD_FAILURE() << "no criterion " << libelle;
        return -1;
    }
    bool existe(std::int64_t id) {
        return db::Exists(base(), QStringLiteral("SELECT 1 FROM FOURNISSEURS WHERE FOURNISSEUR_ID = :ID"),
                          {{QStringLiteral("ID"), static_cast<long long>(id)}});
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TfrmVisuFournisseurs> w;
    QString panneau = QStringLiteral("(unset)");
    QStringList reversementsOuverts;  // the suppliers "Voir Reversements" opened the reversal window on
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

TEST_F(SupplierList, OpensOnEverySupplierByNameWithTheEstablishmentsTotal) {
    EXPECT_EQ(noms(), (QStringList{"ALPHA", "BETA", "DELTA", "DIVERS", "EPSILON", "GAMMA"}));
    EXPECT_EQ(courant(), QStringLiteral("ALPHA"));
    EXPECT_EQ(w->nbcTotal->Value(), Currency::fromUnits(650));
    // Suppliers the establishment does not work with show zero amounts, whatever they owe elsewhere.
    ASSERT_TRUE(w->Module().qryGrilleFrs.LocateRow(QStringLiteral("FNUMERO"), db::Value(QStringLiteral("F00105"))));
    EXPECT_EQ(w->Module().qryGrilleFrs.FieldByName(QStringLiteral("ENGAG_ENCOURS")).AsCurrency(), Currency());
    // The columns the grid shows, in their order, and the name taking the free width.
    QHeaderView* h = w->DBGrid_VisuListe->horizontalHeader();
    QStringList titres;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c)) titres << w->dsGrilleVisu->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titres, (QStringList{"Numéro", "Identifiant", "Raison Sociale", "Code postal", "Ville", "Engagé en cours",
                                   "Eng. + Liq. net", "Date mandatement"}));
    EXPECT_EQ(w->ColumnToResize(), colonnes_fournisseurs::kRaisonSociale);
    // The window's menu and its own actions say in the status bar what they do.
    QMenu* menu = nullptr;
    for (QMenu* m : w->findChildren<QMenu*>())
        if (m->title() == QLatin1String("&Fournisseurs")) menu = m;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuAction()->statusTip(), QStringLiteral("Gestion des fournisseurs"));
    EXPECT_EQ(w->ActionVoirMandats->statusTip(), QStringLiteral("Afficher les mandats du fournisseur"));
    EXPECT_EQ(w->ActionExtraire->statusTip(), QStringLiteral("Extraire les fournisseurs au format dbf"));
}

TEST_F(SupplierList, SelectionsAndSortsAsATable) {
    struct Cas {
        const char* nom;
        int selection, tri;
        const char* recherche;
        QStringList attendus;
        int total;
    } cas[] = {
        {"every supplier by name", 0, 0, "", {"ALPHA", "BETA", "DELTA", "DIVERS", "EPSILON", "GAMMA"}, 650},
        {"by number", 0, 1, "", {"DIVERS", "ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON"}, 650},
        {"by town", 0, 2, "", {"DIVERS", "GAMMA", "DELTA", "EPSILON", "ALPHA", "BETA"}, 650},
        {"by postal code", 0, 3, "", {"DIVERS", "EPSILON", "DELTA", "BETA", "ALPHA", "GAMMA"}, 650},
        {"by committed", 0, 4, "", {"BETA", "DIVERS", "EPSILON", "GAMMA", "ALPHA", "DELTA"}, 650},
        {"by committed and liquidated", 0, 5, "", {"BETA", "DIVERS", "EPSILON", "GAMMA", "DELTA", "ALPHA"}, 650},
        {"by mandate date, latest first", 0, 6, "", {"BETA", "ALPHA", "DELTA", "DIVERS", "EPSILON", "GAMMA"}, 650},
        {"by identifier", 0, 7, "", {"DIVERS", "EPSILON", "GAMMA", "DELTA", "ALPHA", "BETA"}, 650},
        {"the establishment's", 1, 0, "", {"ALPHA", "BETA", "DELTA"}, 650},
        {"the establishment's by committed", 1, 4, "", {"BETA", "ALPHA", "DELTA"}, 650},
        {"not moved", 2, 0, "", {"BETA", "DIVERS", "GAMMA"}, 0},
        {"foodstuffs", 3, 0, "", {"BETA"}, 0},
        {"a word", 4, 0, "PAP", {"ALPHA"}, 350},
        {"a word inside the name", 4, 0, "RIME", {"BETA"}, 0},
        {"an empty word", 4, 1, "", {"DIVERS", "ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON"}, 650},
        {"an identifier's start", 5, 0, "SIRET", {"ALPHA", "BETA"}, 350},
        {"an identifier's middle", 5, 0, "IRET", {}, 0},
        {"an empty identifier", 5, 0, "", {"ALPHA", "BETA", "DELTA", "DIVERS", "EPSILON", "GAMMA"}, 650},
    };
    for (const Cas& c : cas) {
        choisir(w->cbTri, c.tri);
        choisir(w->cbSelection, c.selection);
        w->edRecherche->setText(QString::fromUtf8(c.recherche));
        EXPECT_EQ(w->Selection().type, c.selection) << c.nom;
        EXPECT_EQ(w->Selection().tri, c.tri) << c.nom;
        EXPECT_EQ(noms(), c.attendus) << c.nom;
        EXPECT_EQ(w->nbcTotal->Value(), Currency::fromUnits(c.total)) << c.nom;
    }
}

TEST_F(SupplierList, TheSearchBoxServesOnlyTheWordAndIdentifierSelectionsAndRefreshesAtEachKey) {
    w->show();
    for (int s = 0; s < 6; ++s) {
        choisir(w->cbSelection, s);
        EXPECT_EQ(w->edRecherche->isVisible(), s == sfMot || s == sfIdentifiant) << s;
        EXPECT_FALSE(w->cbSearch->isVisible()) << s;
    }
    choisir(w->cbSelection, sfMot);
    w->edRecherche->clear();
    QTest::keyClicks(w->edRecherche, QStringLiteral("e"));
    EXPECT_EQ(w->edRecherche->text(), QStringLiteral("E"));  // typed in capitals
    EXPECT_EQ(noms(), (QStringList{"ALPHA", "BETA", "DELTA", "DIVERS", "EPSILON", "GAMMA"}));
    QTest::keyClicks(w->edRecherche, QStringLiteral("r"));
    EXPECT_EQ(noms(), (QStringList{"ALPHA", "DIVERS"}));
    QTest::keyClicks(w->edRecherche, QStringLiteral("i"));
    EXPECT_EQ(noms(), (QStringList{"ALPHA"}));
}

TEST_F(SupplierList, AdvancedSelectionKeepsOthersOnlyWhenAmountConditionsHoldForZero) {
    const int ville = critere("Ville"), engage = critere("Engagé en cours");
    struct Cas {
        const char* nom;
        ConditionList conditions;
        QStringList attendus;
        const char* libelle;
    } cas[] = {
        {"a town", {{ville, opEgal, QStringLiteral("NANTES"), QString()}}, {"BETA"}, "Ville : égal à NANTES"},
        {"committed from 100", {{engage, opDepuis, QStringLiteral("100"), QString()}}, {"ALPHA", "DELTA"}, nullptr},
        {"committed up to 50",
         {{engage, opJusqua, QStringLiteral("50"), QString()}},
         {"BETA", "DIVERS", "EPSILON", "GAMMA"},
         nullptr},
    };
    for (const Cas& c : cas) {
        int appels = 0;
        w->SetEditeurConditions([&](TfrmVisuFournisseurs&, ConditionList& edite) {
            ++appels;
            edite = c.conditions;
            return static_cast<int>(mrOk);
        });
        choisir(w->cbSelection, sfAvancee);
        EXPECT_EQ(appels, 1) << c.nom;
        EXPECT_EQ(noms(), c.attendus) << c.nom;
        if (c.libelle) {
            EXPECT_EQ(w->mSelAvancee->toPlainText(), QString::fromUtf8(c.libelle)) << c.nom;
        }
    }
    // Cancelling the dialog keeps the conditions in force.
    w->SetEditeurConditions([](TfrmVisuFournisseurs&, ConditionList& edite) {
        edite.clear();
        return static_cast<int>(mrCancel);
    });
    choisir(w->cbSelection, sfAvancee);
    EXPECT_EQ(noms(), (QStringList{"BETA", "DIVERS", "EPSILON", "GAMMA"}));
}

// The advanced-selection dialog the list opens: each criterion offers its operators and its value
// list as the user reads it, and the value chosen there lists its suppliers.
TEST_F(SupplierList, TheAdvancedSelectionDialogOffersEachCriterionsValuesAndOperators) {
    base().Execute("UPDATE FOURNISSEURS SET MODE_PAIEMENT_ID = 4 WHERE NUMERO = 'F00102'");
    base().Execute("UPDATE FOURNISSEURS SET IBAN = 'FR7630004008230001066901282' WHERE NUMERO = 'F00101'");
    w = ouvrir(fmReadWrite);  // the criteria of a list opened on these suppliers
    struct Cas {
        const char* critere;
        std::vector<int> operateurs;  // the ones the dialog enables
        int operateur;
        QStringList lignes;  // the value list, from its first line (every line when `tout`)
        bool tout;
        QStringList choisies;  // the lines chosen for the one or two values
        QStringList attendus;
        const char* libelle;
    };
    const std::vector<int> bornes{1, 2, 5, 6, 7}, texte{1, 2, 3, 4, 5, 6, 7, 10};
    const Cas cas[] = {
        {"Numéro", bornes, opComprisEntre,
         {"00000A - DIVERS CREANCIERS", "F00101 - ALPHA PAPETERIE", "F00102 - BETA PRIMEURS"}, false,
         {"F00102 - BETA PRIMEURS", "F00104 - DELTA TRANSPORTS"}, {"BETA", "DELTA", "GAMMA"},
         "Numéro : compris entre F00102 et F00104"},
        {"Mode de paiement", texte, opEgal, {"CHEQUE", "VIREMENT BANCAIRE"}, true, {"CHEQUE"}, {"BETA"},
         "Mode de paiement : égal à CHEQUE"},
        {"I.B.A.N.", bornes, opEgal, {"", "FR76 3000 4008 2300 0106 6901 282"}, true,
         {"FR76 3000 4008 2300 0106 6901 282"}, {"ALPHA"}, "I.B.A.N. : égal à FR7630004008230001066901282"},
        {"Ville", texte, opCommencePar, {"AMIENS", "BREST", "DIJON", "LYON", "NANTES"}, true, {"BREST"}, {"DELTA"},
         "Ville : commence par BREST"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.critere);
        const int critereIndex = critere(c.critere);
        bool vu = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TfrmAdage*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            vu = true;
            if (d->grille->rowCount() > 0) {
                d->grille->setCurrentCell(0, 0);
                d->actModifier->trigger();
            } else {
                d->actAjouter->trigger();
            }
            d->rgCriteres->button(critereIndex)->click();
            std::vector<int> permis;
            for (int n = opEgal; n <= opCommencePar; ++n)
                if (d->rgOperateurs->button(n) && d->rgOperateurs->button(n)->isEnabled()) permis.push_back(n);
            EXPECT_EQ(permis, c.operateurs);
            QStringList lignes;
            for (int i = 0; i < d->cbValeur1->count(); ++i) lignes << d->cbValeur1->itemText(i);
            EXPECT_EQ(c.tout ? lignes : lignes.mid(0, c.lignes.size()), c.lignes);
            d->rgOperateurs->button(c.operateur)->click();
            QComboBox* combos[] = {d->cbValeur1, d->cbValeur2};
            for (int i = 0; i < c.choisies.size(); ++i)
                combos[i]->setCurrentIndex(combos[i]->findText(c.choisies[i]));
            d->btOkEdition->click();
            d->btOk->click();
        });
        choisir(w->cbSelection, 0);
        choisir(w->cbSelection, sfAvancee);
        EXPECT_TRUE(vu);
        EXPECT_EQ(noms(), c.attendus);
        EXPECT_EQ(w->mSelAvancee->toPlainText(), QString::fromUtf8(c.libelle));
    }
}

TEST_F(SupplierList, EnablingRulesAsATable) {
    struct Cas {
        const char* nom;
        TFormMode mode;
        std::int64_t ligne;  // the supplier stood on; 0 for an empty list
        bool mandatement;    // the main window's mandating action enabled
        bool reversement;    // the main window's reversal documents action enabled
        bool ajouter, modifierVu, modifier, supprimer, visualiser, imprimer, extraire, mandats, reversements;
    } cas[] = {
        {"read-write, a mandated supplier with an ordered reversement", fmReadWrite, 101, true, true, true, true, true,
         true, true, true, true, true, true},
        {"no right to the mandating window", fmReadWrite, 101, false, true, true, true, true, true, true, true, true,
         false, true},
        {"no right to the reversal window", fmReadWrite, 101, true, false, true, true, true, true, true, true, true,
         true, false},
        {"a supplier without mandate nor reversement", fmReadWrite, 102, true, true, true, true, true, true, true, true,
         true, false, false},
        {"a reversement on no order yet", fmReadWrite, 104, true, true, true, true, true, true, true, true, true, false,
         false},
        {"a reversement ordered in another establishment", fmReadWrite, 105, true, true, true, true, true, true, true,
         true, true, false, false},
        {"the various creditors", fmReadWrite, 45000, true, true, true, true, false, false, true, true, true, false,
         false},
        {"an empty list", fmReadWrite, 0, true, true, true, true, false, false, false, false, false, false, false},
        {"read only", fmReadOnly, 101, true, true, false, false, false, false, true, true, true, true, true},
        {"modify only", fmModifyOnly, 101, true, true, false, false, false, false, true, true, true, true, true},
    };
    for (const Cas& c : cas) {
        w = ouvrir(c.mode, c.mandatement, c.reversement);
        if (c.ligne == 0) {
            choisir(w->cbSelection, sfMot);
            w->edRecherche->setText(QStringLiteral("ZZZ"));
        } else {
            w->Positionner(c.ligne);
        }
        EXPECT_EQ(w->ActionAjouter->isVisible(), c.ajouter) << c.nom;
        EXPECT_EQ(w->ActionModifier->isVisible(), c.modifierVu) << c.nom;
        EXPECT_EQ(w->ActionModifier->isVisible() && w->ActionModifier->isEnabled(), c.modifier) << c.nom;
        EXPECT_EQ(w->ActionSupprimer->isVisible() && w->ActionSupprimer->isEnabled(), c.supprimer) << c.nom;
        EXPECT_EQ(w->ActionVisualiser->isEnabled(), c.visualiser) << c.nom;
        EXPECT_EQ(w->ActionImprimer->isEnabled(), c.imprimer) << c.nom;
        EXPECT_EQ(w->ActionExtraire->isEnabled(), c.extraire) << c.nom;
        EXPECT_EQ(w->ActionVoirMandats->isEnabled(), c.mandats) << c.nom;
        EXPECT_EQ(w->ActionVoirReversements->isEnabled(), c.reversements) << c.nom;
    }
    // "Voir Reversements" opens the reversal window on the current supplier.
    w = ouvrir(fmReadWrite);
    w->Positionner(101);
    w->ActionVoirReversements->trigger();
    EXPECT_EQ(reversementsOuverts, QStringList{QStringLiteral("ALPHA PAPETERIE")});
}

TEST_F(SupplierList, TheVariousCreditorsAreViewedNeverChangedNorDeleted) {
    std::vector<int> modes;
    w->SetDialogueFournisseur([&](TdmFournisseurs&, int mode, QString&) {
        modes.push_back(mode);
        return static_cast<int>(mrCancel);
    });
    w->Positionner(45000);
    ASSERT_EQ(w->NumeroCourant(), QStringLiteral("00000A"));
    // A double click falls back on the view; the operations themselves refuse.
    w->ActionModifierExecute();
    w->Modify();
    w->Delete();
    EXPECT_EQ(modes, (std::vector<int>{2}));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(existe(45000));
    // Another supplier is modified by the same double click.
    w->Positionner(102);
    w->ActionModifierExecute();
    EXPECT_EQ(modes, (std::vector<int>{2, 1}));
}

TEST_F(SupplierList, AtteindreFindsTheFirstNameThatStartsWithTheTextOrSaysSo) {
    // DELTA is beyond the first page read: the server finds it and the rows up to it are read.
    ASSERT_TRUE(w->Module().qryGrilleFrs.CanFetchMore());
    w->edAtteindre->setText(QStringLiteral("DEL"));
    EXPECT_EQ(courant(), QStringLiteral("DELTA"));
    verifierGrille();
    EXPECT_EQ(panneau, QString());
    // Letter case does not matter.
    w->edAtteindre->setText(QStringLiteral("gam"));
    EXPECT_EQ(courant(), QStringLiteral("GAMMA"));
    // Nothing found: said in the status panel, the list stays where it was.
    w->edAtteindre->setText(QStringLiteral("ZZ"));
    EXPECT_EQ(panneau, QStringLiteral("Aucune solution pour [ZZ]"));
    EXPECT_EQ(courant(), QStringLiteral("GAMMA"));
    w->edAtteindre->clear();
    EXPECT_EQ(panneau, QString());
    // Only the suppliers listed count, in the list's order.
    choisir(w->cbSelection, sfEtablissement);
    w->edAtteindre->setText(QStringLiteral("GAM"));
    EXPECT_EQ(panneau, QStringLiteral("Aucune solution pour [GAM]"));
    choisir(w->cbSelection, 0);
    choisir(w->cbTri, 1);
    w->edAtteindre->setText(QStringLiteral("%"));  // a plain letter, not a pattern
    EXPECT_EQ(panneau, QStringLiteral("Aucune solution pour [%]"));
    w->edAtteindre->setText(QStringLiteral("D"));
    EXPECT_EQ(courant(), QStringLiteral("DIVERS"));  // first by number
}

// Typed in capitals (Shift held), "Atteindre" leaves the row it found as the only one shown chosen.
TEST_F(SupplierList, AtteindreLeavesOnlyTheRowItFoundHighlighted) {
    w->show();
    w->edAtteindre->setFocus();
    QTest::keyClicks(w->edAtteindre, QStringLiteral("B"), Qt::ShiftModifier);
    QTest::keyClicks(w->edAtteindre, QStringLiteral("E"), Qt::ShiftModifier);
    QTest::keyClicks(w->edAtteindre, QStringLiteral("T"), Qt::ShiftModifier);
    w->edAtteindre->clear();
    QTest::keyClicks(w->edAtteindre, QStringLiteral("G"), Qt::ShiftModifier);
    EXPECT_EQ(courant(), QStringLiteral("GAMMA"));
    const QModelIndexList choisies = w->DBGrid_VisuListe->selectionModel()->selectedRows();
    ASSERT_EQ(choisies.size(), 1);
    EXPECT_EQ(choisies.front().row(), w->DBGrid_VisuListe->currentIndex().row());
}

// The supplier dialog opened from the list walks the list's own rows, in the list's order, reading the
// pages beyond those read as it goes; the list follows.
TEST_F(SupplierList, TheSupplierDialogWalksTheListsRows) {
    ASSERT_TRUE(w->Module().qryGrilleFrs.CanFetchMore());
    const struct {
        int sens;
        const char *code, *nom;
    } pas[] = {{0, "F00101", "ALPHA"}, {2, "F00102", "BETA"}, {2, "F00104", "DELTA"}, {3, "F00103", "GAMMA"},
               {1, "F00105", "EPSILON"}, {0, "F00101", "ALPHA"}, {1, "F00101", "ALPHA"}};
    for (const auto& p : pas) {
        EXPECT_EQ(w->Parcourir(p.sens), QString::fromLatin1(p.code)) << p.sens;
        EXPECT_EQ(courant(), QString::fromLatin1(p.nom)) << p.sens;
        verifierGrille();
    }
    // The dialog in view mode: its navigator is open and moves along the list.
    TfrmDetailFournisseur d(w->Module(), w.get());
    d.SetParcours([this](int sens) { return w->Parcourir(sens); });
    ASSERT_TRUE(d.Preparer(2, QStringLiteral("F00101"), QString()));
    EXPECT_TRUE(d.DBNavigator->isEnabled());
    d.Naviguer(2);
    EXPECT_EQ(d.CodeCourant(), QStringLiteral("F00102"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Visualisation d'un fournisseur : BETA PRIMEURS"));
    d.Naviguer(3);
    EXPECT_EQ(d.CodeCourant(), QStringLiteral("F00103"));
    EXPECT_EQ(courant(), QStringLiteral("GAMMA"));
}

TEST_F(SupplierList, AUsedSupplierIsRefusedAnUnusedOneGoesWithWhatHangsOnHim) {
    // Used by a commitment: refused, nothing deleted.
    w->Positionner(104);
    messages.QueueAnswer(mrYes);
    w->Delete();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, PrepareMessageText(QStringLiteral("Confirmez-vous la suppression du fournisseur ?")));
    EXPECT_EQ(messages.Messages()[0].kind, mtConfirmation);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Le fournisseur a été utilisé, il ne peut être supprimé."));
    EXPECT_TRUE(existe(104));
    EXPECT_EQ(courant(), QStringLiteral("DELTA"));

    // Answering no deletes nothing.
    messages.Clear();
    w->Positionner(102);
    messages.QueueAnswer(mrNo);
    w->Delete();
    EXPECT_TRUE(existe(102));

    // Unused: the supplier, his establishment record, his payee link and the payee left alone go; the
    // list stands on the next supplier.
    messages.QueueAnswer(mrYes);
    w->Delete();
    EXPECT_FALSE(existe(102));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = 102")), 0);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM RECOUVRE WHERE FOURNISSEUR_ID = 102")), 0);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM TIERS WHERE TIERS_ID = 201")), 0);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM TIERS WHERE TIERS_ID = 202")), 1);
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(noms(), (QStringList{"ALPHA", "DELTA", "DIVERS", "EPSILON", "GAMMA"}));
    EXPECT_EQ(courant(), QStringLiteral("DELTA"));
    verifierGrille();

    // The last supplier deleted: the list stands on the one before.
    w->Positionner(103);
    messages.QueueAnswer(mrYes);
    w->Delete();
    EXPECT_FALSE(existe(103));
    EXPECT_EQ(courant(), QStringLiteral("EPSILON"));
    verifierGrille();
}

TEST_F(SupplierList, ADeletionTheBaseRefusesIsRolledBackWhole) {
    // A row of another table still pointing at the supplier makes the base refuse the deletion after
    // the payee links went: they come back with the rest.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
    admin->Execute("CREATE TABLE IF NOT EXISTS T_ATTACHE_FOURNISSEUR (FOURNISSEUR_ID BIGINT NOT NULL, "
                   "FOREIGN KEY (FOURNISSEUR_ID) REFERENCES FOURNISSEURS (FOURNISSEUR_ID)) ENGINE=InnoDB");
    admin->Execute("INSERT INTO T_ATTACHE_FOURNISSEUR VALUES (102)");
    w->Positionner(102);
    messages.QueueAnswer(mrYes);
    w->Delete();
    admin->Execute("DROP TABLE T_ATTACHE_FOURNISSEUR");
    EXPECT_EQ(messages.Last().text, QStringLiteral("Echec à la suppression du fournisseur"));
    EXPECT_TRUE(existe(102));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM RECOUVRE WHERE FOURNISSEUR_ID = 102")), 1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM TIERS WHERE TIERS_ID = 201")), 1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = 102")), 1);
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(courant(), QStringLiteral("BETA"));
}

TEST_F(SupplierList, TheListStandsOnTheSupplierJustCreatedOrChanged) {
    // Created: the dialog hands back the new number, past the first page.
    w->SetDialogueFournisseur([](TdmFournisseurs&, int mode, QString& code) {
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(code, QStringLiteral("-1"));
        base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (106, 'F00106', "
                       "'FOXTROT')");
        code = QStringLiteral("F00106");
        return static_cast<int>(mrOk);
    });
    w->Add();
    EXPECT_EQ(courant(), QStringLiteral("FOXTROT"));
    EXPECT_EQ(w->NumeroMemorise(), QStringLiteral("F00106"));
    verifierGrille();

    // Cancelled: the list stays where it was.
    w->Positionner(102);
    w->SetDialogueFournisseur([](TdmFournisseurs&, int, QString& code) {
        code = QStringLiteral("-1");
        return static_cast<int>(mrCancel);
    });
    w->Add();
    EXPECT_EQ(courant(), QStringLiteral("BETA"));

    // Renamed: the supplier moves in the order and the list follows him.
    w->SetDialogueFournisseur([](TdmFournisseurs&, int mode, QString& code) {
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(code, QStringLiteral("F00102"));
        base().Execute("UPDATE FOURNISSEURS SET RAISON_SOCIALE = 'ZULU PRIMEURS' WHERE FOURNISSEUR_ID = 102");
        return static_cast<int>(mrOk);
    });
    w->Modify();
    EXPECT_EQ(noms().last(), QStringLiteral("ZULU"));
    EXPECT_EQ(courant(), QStringLiteral("ZULU"));
    verifierGrille();
}

TEST_F(SupplierList, ThePrintIsHandedTheSelectionTheSortAndTheChosenRows) {
    choisir(w->cbSelection, sfEtablissement);
    choisir(w->cbTri, 2);
    const auto memorise = [this] {
        w->MemoriserSelection();
        return w->SelectionMemorisee();
    };
    // Standing on a row is not choosing it, whether the user clicked it or moved onto it.
    EXPECT_EQ(memorise(), (TabSelectionFournisseurs{12}));
    cliquer(1);
    EXPECT_EQ(memorise(), (TabSelectionFournisseurs{12}));
    QTest::keyClick(w->DBGrid_VisuListe, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(memorise(), (TabSelectionFournisseurs{12}));
    // Rows chosen with Ctrl, the row stood on included; by town: DELTA (Brest), ALPHA (Lyon), then
    // BETA (Nantes) not chosen.
    cliquer(1, Qt::ControlModifier);
    EXPECT_EQ(memorise(), (TabSelectionFournisseurs{12, 104, 101}));
    // One row left chosen prints alone.
    cliquer(0, Qt::ControlModifier);
    EXPECT_EQ(memorise(), (TabSelectionFournisseurs{12, 101}));
    // A refresh standing on a row afterwards chooses nothing, nor does a plain click.
    w->Actualiser();
    EXPECT_EQ(memorise(), (TabSelectionFournisseurs{12}));
    cliquer(0, Qt::ShiftModifier);
    cliquer(1);
    EXPECT_EQ(memorise(), (TabSelectionFournisseurs{12}));
}

TEST_F(SupplierList, PrintOpensThePrintDialogOnTheRowsChosen) {
    cliquer(0);
    cliquer(1, Qt::ControlModifier);
    QString titre;
    QTimer::singleShot(0, [&titre] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            titre = d->windowTitle();
            d->reject();
        }
    });
    w->Print();
    EXPECT_EQ(titre, QStringLiteral("Impression des fournisseurs"));
    EXPECT_EQ(w->SelectionMemorisee(), (TabSelectionFournisseurs{0, 101, 102}));
}

TEST_F(SupplierList, TheExtractionWritesTheListShown) {
    QTemporaryDir dir;
    const QString fichier = dir.filePath(QStringLiteral("fournisseurs.xml"));
    choisir(w->cbSelection, sfAlimentaires);
    QTimer::singleShot(0, [fichier] {
        auto* d = qobject_cast<TfrmExtractions*>(QApplication::activeModalWidget());
        if (!d) return;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Extraction des fournisseurs"));
        d->SetFormatIndex(kFormatXml);
        d->SetFileChooser([fichier](QWidget*, const ExtractionSaveRequest&) { return std::optional<QString>(fichier); });
        QTest::mouseClick(d->btParcourir(), Qt::LeftButton);
        d->btExtraire()->isEnabled() ? QTest::mouseClick(d->btExtraire(), Qt::LeftButton) : d->reject();
    });
    w->ActionExtraireExecute();
    ASSERT_TRUE(QFileInfo::exists(fichier));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringDecoder utf16(QStringDecoder::Utf16);  // the extraction envelope's encoding
    const QString xml = utf16(f.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<RAISON_SOCIALE>BETA PRIMEURS</RAISON_SOCIALE>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("ALPHA PAPETERIE")));
    EXPECT_EQ(messages.Last().text, QStringLiteral("Les fournisseurs ont été extraits avec succès."));

    // No file chosen: nothing written, nothing said.
    messages.Clear();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfrmExtractions*>(QApplication::activeModalWidget())) d->reject();
    });
    w->ActionExtraireExecute();
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(DemoSupplierList, TheDemoSuppliersOfTheListHaveSoundBankDetailsAndOneIsUnused) {
    schema::CreateOptions o;
    o.demo = true;
    const QString nom = qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("demo_liste_frs"), o);
    auto c = qor::testing::TestDatabase::Instance().ConnectAdmin();
    c->Execute(QStringLiteral("USE `%1`").arg(nom));
    const auto compte = [&](const char* sql) { return db::ScalarInteger(*c, QString::fromUtf8(sql)); };
    // Suppliers and payees on a French RIB or, SEPA, on an IBAN alone; every one well formed.
    for (const char* table : {"FOURNISSEURS", "RECOUVRE"}) {
        auto q = db::OpenStatement(*c, QStringLiteral("SELECT RIB, IBAN, BIC, SEPA FROM %1 WHERE FOURNISSEUR_ID "
                                                      "BETWEEN 58001 AND 58006").arg(QString::fromLatin1(table)));
        for (q->First(); !q->Eof(); q->Next()) {
            const QString rib = q->FieldByName(QStringLiteral("RIB")).AsString();
            if (!rib.isEmpty()) {
                EXPECT_TRUE(ControleCleRIB(rib)) << table << " " << rib.toStdString();
            }
            EXPECT_TRUE(ControleIBAN(q->FieldByName(QStringLiteral("IBAN")).AsString(), true)) << table;
            EXPECT_TRUE(ControleBIC(q->FieldByName(QStringLiteral("BIC")).AsString())) << table;
        }
    }
    EXPECT_GE(compte("SELECT COUNT(*) FROM FOURNISSEURS WHERE FOURNISSEUR_ID BETWEEN 58001 AND 58006 AND SEPA = 'O'"), 2);
    EXPECT_GE(compte("SELECT COUNT(*) FROM RECOUVRE WHERE FOURNISSEUR_ID BETWEEN 58001 AND 58006 AND SEPA = 'O'"), 2);
    EXPECT_GE(compte("SELECT COUNT(*) FROM RECOUVRE WHERE FOURNISSEUR_ID BETWEEN 58001 AND 58006 AND SEPA = 'N'"), 1);
    EXPECT_LE(compte("SELECT MAX(CHAR_LENGTH(RAISON_SOCIALE)) FROM FOURNISSEURS"), 30);
    c->Execute("CALL FOURNISSEUR_SUPPRIMABLE(58005, @OK)");
    EXPECT_EQ(compte("SELECT CAST(@OK AS SIGNED)"), 0);
}
