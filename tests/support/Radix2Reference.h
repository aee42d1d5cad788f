#pragma once

// The textbook radix-2 decimation-in-time transform, X[k] = sum x[n] e^(-2 pi i k n / N), over the
// twiddle table e^(-2 pi i j / N): the reference the analysis transform is checked against and
// timed beside. Complex pairs, strided twiddle reads, no tricks.

#include <complex>
#include <vector>

namespace testing_support
{
class Radix2Reference
{
public:
    using Complex = std::complex<double>;

    explicit Radix2Reference (size_t n) : size (n), twiddles (n / 2), reversed (n)
    {
        int order = 0;
        while ((size_t{1} << order) < n)
            ++order;
        for (size_t j = 0; j < n / 2; ++j)
        {
            const double angle = static_cast<double> (j) * (-2.0 * 3.141592653589793238462643383279502884) /
                                 static_cast<double> (n);
            twiddles[j] = {std::cos (angle), std::sin (angle)};
        }
        for (size_t j = 0; j < n; ++j)
        {
            size_t r = 0;
            for (int b = 0; b < order; ++b)
                r |= ((j >> b) & 1) << (order - 1 - b);
            reversed[j] = r;
        }
    }

    // The passes in place: a holds the input in bit-reversed order and receives X in natural order.
    void runInPlace (std::vector<Complex>& a) const
    {
        for (size_t len = 2; len <= size; len *= 2)
        {
            const size_t stride = size / len;
            for (size_t b = 0; b < size; b += len)
                for (size_t j = 0; j < len / 2; ++j)
                {
                    const Complex w = twiddles[j * stride];
                    const Complex x = a[b + j + len / 2];
                    const Complex t (w.real() * x.real() - w.imag() * x.imag(),
                                     w.real() * x.imag() + w.imag() * x.real());
                    a[b + j + len / 2] = a[b + j] - t;
                    a[b + j] = a[b + j] + t;
                }
        }
    }

    // X of x, both in natural order.
    std::vector<Complex> transform (const std::vector<Complex>& x) const
    {
        std::vector<Complex> a (size);
        for (size_t j = 0; j < size; ++j)
            a[reversed[j]] = x[j];
        runInPlace (a);
        return a;
    }

private:
    size_t size;
    std::vector<Complex> twiddles;
    std::vector<size_t> reversed;
};
} // namespace testing_support
