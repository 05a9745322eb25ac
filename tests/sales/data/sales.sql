-- Sales of the report dialog tests. Range 1 is 10 March 2024, range 2 is 3 March 2024; the
-- tests run with TZ=UTC and no clock offset, so the days run from 00:00 to 23:59:59.999 UTC.
--   venue 1 (comma, quote and "&"): range 1 100.00 (two-line order, refund line, an order
--            without lines), range 2 50.00: a rise
--   venue 2 (name with "<"):        range 1 30.00, range 2 60.00: a fall
--   venue 4:                        40.00 in both: unchanged
--   venue 6:                        20.00 in range 1 only: no percentage
--   venue 3 (New Zealand):          23.00 in range 1

INSERT INTO Venue (venueDbId, name, userId, country, region, taxRate, gmtOffsetHours) VALUES
    (1, 'Fun, "Jump" & Co', 'fun', 'Australia', 'Queensland', 10, 10),
    (2, 'Bravo <B>', 'bravo', 'Australia', 'Victoria', 10, 10),
    (3, 'Kiwi', 'kiwi', 'New Zealand', 'Auckland', 15, 13),
    (4, 'Level', 'level', 'Australia', 'Victoria', 10, 10),
    (6, 'Newbie', 'newbie', 'Australia', 'Victoria', 10, 10);

INSERT INTO Product (venueProductDbId, venueDbId, name, numberOfPeople, numberOfWristbands, price,
                     active, partyItemStatus, productCommissionRate) VALUES
    (11, 1, 'Jump Pass', 1, 1, 25, 1, 'NonPartyItem', 10),
    (12, 1, 'Refund <Pass>', 0, 0, -25, 1, 'NonPartyItem', 0),
    (21, 2, 'Jump Pass', 1, 1, 30, 1, 'NonPartyItem', 10),
    (31, 3, 'Jump Pass', 1, 1, 23, 1, 'NonPartyItem', 10),
    (41, 4, 'Jump Pass', 1, 1, 40, 1, 'NonPartyItem', 10),
    (61, 6, 'Jump Pass', 1, 1, 20, 1, 'NonPartyItem', 10);

INSERT INTO `Order` (orderDbId, venueDbId, dateTimeUTC, messagePrinted, preBooked) VALUES
    (1001, 1, '2024-03-10 02:00:00', 'Family', 1),
    (1002, 1, '2024-03-10 04:00:00', NULL, 0),
    (1003, 1, '2024-03-10 05:00:00', 'Refund', 0),
    (1004, 1, '2024-03-10 06:00:00', NULL, 0),
    (1101, 1, '2024-03-03 02:00:00', NULL, 0),
    (2001, 2, '2024-03-10 03:00:00', NULL, 0),
    (2101, 2, '2024-03-03 03:00:00', NULL, 0),
    (3001, 3, '2024-03-10 03:00:00', NULL, 0),
    (4001, 4, '2024-03-10 03:00:00', NULL, 0),
    (4101, 4, '2024-03-03 03:00:00', NULL, 0),
    (6001, 6, '2024-03-10 03:00:00', NULL, 0);

INSERT INTO OrderProduct (orderDbId, venueDbId, venueProductDbId, numberOfPeople, numberOfWristbands,
                          price, returningCustomer) VALUES
    (1001, 1, 11, 2, 2, 50, 0),
    (1001, 1, 11, 1, 1, 25, 1),
    (1002, 1, 11, 2, 2, 50, 0),
    (1003, 1, 12, 0, 0, -25, 0),
    (1101, 1, 11, 2, 2, 50, 0),
    (2001, 2, 21, 1, 1, 30, 0),
    (2101, 2, 21, 2, 2, 60, 0),
    (3001, 3, 31, 1, 1, 23, 0),
    (4001, 4, 41, 1, 1, 40, 0),
    (4101, 4, 41, 1, 1, 40, 0),
    (6001, 6, 61, 1, 1, 20, 0);
