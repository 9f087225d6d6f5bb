// Shapes with a C++20 flavour
#include <memory>
#include <string>
#include <vector>

namespace geo {

template <typename T>
concept Number = std::is_arithmetic_v<T>;

class Shape {
public:
    // Virtual because the shapes are owned and deleted through pointers to this base.
    virtual ~Shape() = default;
    virtual double area() const noexcept = 0;
};

class Circle final : public Shape {
public:
    explicit Circle(double r) : r_(r) {}
    double area() const noexcept override { return 3.14159 * r_ * r_; }
private:
    double r_ = 0.0;
};

} // namespace geo

int main()
{
    std::vector<std::unique_ptr<geo::Shape>> shapes;
    shapes.push_back(std::make_unique<geo::Circle>(2.0));
    auto sql = R"sql(
        SELECT "name" FROM t WHERE a = ')' ;
    )sql";
    constexpr auto big = 1'000'000ULL;
    for (const auto &s : shapes) {
        // The limit converts to double for the comparison. The circle of radius 2 gives 3.14159 *
        // 2 * 2 = 12.56636, so nothing is thrown and main returns 1, the number of shapes.
        if (s->area() > big) throw std::runtime_error("too big");
    }
    return static_cast<int>(shapes.size());
}
