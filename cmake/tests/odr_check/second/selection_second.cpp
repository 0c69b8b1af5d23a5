// The selection value as the second subsystem defines it: the same definition, or, planted, one of
// another layout under the same name.
namespace demo {
#ifdef DEMO_PLANTED
struct TValeurSelection {
    double code;
    int rang;
    int libelle;
};
#else
struct TValeurSelection {
    int code;
    int rang;
};
#endif
}  // namespace demo

int demoRangSecond(const demo::TValeurSelection& valeur) { return static_cast<int>(valeur.code) + valeur.rang; }
