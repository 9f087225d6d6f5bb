<!DOCTYPE html>
<html>
<body>
<?php
// Prices for the page
# shell-style comment ?> <b>back in HTML</b> <?php
/* A block comment
   across lines */
namespace App\Shop;
#[Attribute(Attribute::TARGET_CLASS)]
final class Cart implements \Countable {
    private array $items = [];
    public function add(string $name, float $price = 1.5e2): static {
        $this->items[$name] = (int) $price + 0x1F + 0b101 + 017;
        return $this;
    }
    public function count(): int { return count($this->items); }
}
$cart = new Cart();
echo "Total: {$cart->count()} items, $name\n", 'single \'quoted\'';
$html = <<<HTML
  <p>Dear $user->name, your total is {$total}.</p>
  HTML;
$raw = <<<'RAW'
  no $interpolation here
  RAW;
if ($cart->count() > 0):
    foreach ($items as $key => $value) {
        print "$key = $value";
    }
endif;
?>
<p class="<?= $cls ?>">Hello, <?= htmlspecialchars($user) ?>!</p>
<script>
  var price = <?php echo json_encode($price); ?>;
  var label = "<?= $label ?>";
</script>
<style>
  .box { color: <?= $color ?>; }
</style>
</body>
</html>
