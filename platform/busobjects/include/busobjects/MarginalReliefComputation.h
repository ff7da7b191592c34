// The statutory marginal relief of a financial-year slice:
//   fraction × (upper limit − (profits + franked investment income)) × profits / (profits + franked investment
//   income),
// where the fraction is numerator / denominator. No relief when profits plus income reach the upper limit, when
// the profits are not above 0, or when the fraction has a zero denominator.
#pragma once

class CMarginalReliefComputation {
public:
    CMarginalReliefComputation(double profits, double frankedInvestmentIncome, double upperLimit,
                               long fractionNumerator, long fractionDenominator)
        : profits_(profits),
          fii_(frankedInvestmentIncome),
          upper_(upperLimit),
          numerator_(fractionNumerator),
          denominator_(fractionDenominator) {}

    // The relief in pounds (unrounded); 0 where none is due.
    double Calculate() const;

private:
    double profits_;
    double fii_;
    double upper_;
    long numerator_;
    long denominator_;
};
