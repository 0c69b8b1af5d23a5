// The classic imputation panel on the demonstration base, as scripts/run creates it: LYCEE CONDORCET's
// budget in chapters picked by typing, down to the management code and its budget line, and the
// bursar of COLLEGE BALZAC offered only the chapter he may use.
// With QOR_PANEL_CAPTURE set to a file name, the panel is shown (QOR_PANEL_CAPTURE_WAIT ms, to look at
// it on a real display) and its picture saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/tools.h"
#include "pilvo/chapters/ui/classic_panel.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::chapters;

using namespace qor;
using namespace qor::pilvo;

namespace {

QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

std::unique_ptr<db::Connection> demo() {
    static const QString base =
        qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("demo"), [] {
            schema::CreateOptions o;
            o.demo = true;
            return o;
        }());
    auto params = qor::testing::TestDatabase::Instance().AppParams();
    params.database = base;
    auto c = std::make_unique<db::Connection>();
    c->Open(params);
    return c;
}

QStringList textes(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

void taper(QWidget* champ, const QString& texte) {
    for (QChar ch : texte) {
        QKeyEvent presse(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(champ, &presse);
    }
}

QString montant(const char* texte) {
    return MontantToStr(*Currency::parseDecimal(QString::fromLatin1(texte)));
}

std::unique_ptr<TPanelImputation> panel(db::Connection& c, const QString& etab, int restreint = -1) {
    auto p = std::make_unique<TPanelImputation>();
    if (restreint != -1) p->SetUtilisateurRestreint(restreint);
    p->SetCodeGestion(true);
    p->SetEtablissementId(etab);
    p->SetTypeEtablissement(QLatin1Char('G'));
    p->SetDepenseRecette(Depense);
    p->Connecter(c);
    p->Recharger();
    p->SetEnabled(true);
    return p;
}

TEST(ClassicPanelOnTheDemoBase, PicksChapterAccountAndManagementCode) {
    app();
    auto c = demo();
    auto p = panel(*c, QStringLiteral("0750001A"));
    // The capital chapter holds only a closed line.
    EXPECT_EQ(textes(p->ComboChapitre()),
              QStringList({"A1 - Activités pédagogiques", "A2 - Vie de l'élève",
                           "B1 - Administration et logistique", "C1 - Restauration et hébergement"}));
    taper(p->ComboChapitre(), "a1");
    EXPECT_EQ(p->GetDisponibleTexte(1), montant("27629.60"));
    EXPECT_EQ(textes(p->ComboCompte()),
              QStringList({"6063 - Fournitures d'entretien", "6068 - Autres matières et fournitures",
                           "6251 - Voyages et déplacements"}));
    taper(p->ComboCompte(), "6068");
    EXPECT_EQ(p->GetDisponibleTexte(2), montant("14565.10"));  // the pending reversements of line 4202 count
    EXPECT_EQ(textes(p->ComboCodeGestion()),
              QStringList({"EPS - Équipements sportifs", "LABO - Laboratoires"}));
    taper(p->ComboCodeGestion(), "l");
    EXPECT_EQ(p->GetCodeGestionTexte(), "LABO - Laboratoires");
    EXPECT_EQ(p->GetDisponibleTexte(3), montant("12000.00"));
    EXPECT_EQ(p->GetImputationId(), 1);

    if (qEnvironmentVariableIsSet("QOR_PANEL_CAPTURE")) {
        p->setWindowTitle(QStringLiteral("Imputation"));
        p->show();
        QTest::qWait(qEnvironmentVariableIntValue("QOR_PANEL_CAPTURE_WAIT"));
        p->grab().save(qEnvironmentVariable("QOR_PANEL_CAPTURE"));
    }

    // The travel account has one coded line: its code comes by itself.
    EXPECT_TRUE(p->SelectImputation(4203));
    EXPECT_EQ(p->GetCodeGestionTexte(), "VOY - Voyages pédagogiques");
    p->SelectCompte(p->GetCompteId());
    EXPECT_EQ(p->GetCodeGestionTexte(), "VOY - Voyages pédagogiques");
    EXPECT_EQ(p->GetImputationId(), 4203);
}

TEST(ClassicPanelOnTheDemoBase, TheBursarIsOfferedOnlyHisChapter) {
    app();
    auto c = demo();
    auto p = panel(*c, QStringLiteral("0750002B"), 2);
    EXPECT_EQ(textes(p->ComboChapitre()), QStringList({"A1 - Activités pédagogiques"}));
    p->SelectChapitre(44021);
    p->SelectCompte(4213);
    EXPECT_EQ(textes(p->ComboCodeGestion()),
              QStringList({"SEJ - Séjours à l'étranger", "THEA - Atelier théâtre"}));
    p->SelectCodeGestion(44022);
    EXPECT_EQ(p->GetImputationId(), 4213);
}

}  // namespace
