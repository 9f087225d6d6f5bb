-- Orders per customer
/* Reporting schema,
   version 2 */
CREATE TABLE customer (
    id        INTEGER PRIMARY KEY,
    name      VARCHAR(100) NOT NULL,
    "order"   INT DEFAULT 0,
    balance   DECIMAL(10, 2) DEFAULT 0.00
);

INSERT INTO customer (id, name) VALUES (1, 'O''Brien'), (2, N'Zoë');

SELECT c.name,
       COUNT(o.id) AS orders,
       CASE
           WHEN SUM(o.total) > 1.5e3 THEN 'big'
           ELSE 'small'
       END AS size
FROM customer c
LEFT JOIN orders o ON o.customer_id = c.id
WHERE c.name LIKE 'A%' AND c.id <> :min_id
GROUP BY c.name
HAVING COUNT(*) >= 2
ORDER BY orders DESC;

CREATE PROCEDURE touch_all()
BEGIN
    DECLARE done INT DEFAULT 0;
    IF done = 0 THEN
        UPDATE customer SET balance = balance + 1 WHERE `id` > 0;
    END IF;
    WHILE done < 3 DO
        SET done = done + 1;
    END WHILE;
END;
# MySQL comment
SELECT * FROM #temp_table WHERE [weird name] IS NOT NULL;
